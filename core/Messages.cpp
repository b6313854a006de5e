/*
 * Keeps the process-wide abort flag behind abort_request. BusyScope shows the busy window when it
 * is constructed and hides it at most once, either through hide() or its destructor.
 */
#include "core/Messages.h"

#include <atomic>

namespace orv {

namespace {
std::atomic_bool g_abortRequested{false};
}

void abort_request::clear() { g_abortRequested = false; }
void abort_request::set() { g_abortRequested = true; }
bool abort_request::isSet() { return g_abortRequested; }

BusyScope::BusyScope(MessagePort& port, const QString& text, bool abortable) : m_port(port) {
    m_port.showBusy(text, abortable);
}

BusyScope::~BusyScope() { hide(); }

void BusyScope::hide() {
    // m_shown keeps hideBusy from running a second time when hide() was called before destruction.
    if (m_shown) {
        m_shown = false;
        m_port.hideBusy();
    }
}

} // namespace orv
