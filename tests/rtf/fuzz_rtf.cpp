// libFuzzer target for the RTF reader: any input must read without crashing
// and write back as RTF that reads again.
#include "core/rtf/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_rtf";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;

    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    orv::rtf::readRtf(input, doc);
    const QString plain = orv::rtf::rtfToPlainText(input);
    QTextDocument back;
    orv::rtf::readRtf(orv::rtf::writeRtf(doc), back);
    if (back.toRawText() != doc.toRawText())
        std::abort();
    (void)plain;
    return 0;
}
