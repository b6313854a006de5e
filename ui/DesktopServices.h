#pragma once

#include "addressbook/Desktop.h"

namespace orv::ui {

// The desktop's own programs for web and mail addresses and for files.
class DesktopServices : public addressbook::Desktop {
public:
    bool openUrl(const QString& url) override;
    bool openFile(const QString& path) override;
};

} // namespace orv::ui
