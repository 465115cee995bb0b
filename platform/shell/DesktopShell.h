#pragma once
// Shell on the Linux desktop: Open() goes through QDesktopServices::openUrl (xdg-open and the
// desktop's file associations), Start() through QProcess::startDetached with the arguments as
// a list, never through a shell. Needs a QGuiApplication for Open(); without one Open() fails
// with kShellOutOfResources. User-interface thread only.

#include "platform/shell/Shell.h"

namespace tw {

class DesktopShell final : public Shell {
public:
    ShellResult Open(const std::string& target) override;
    ShellResult Start(const std::string& program,
                      const std::vector<std::string>& arguments) override;
};

}  // namespace tw
