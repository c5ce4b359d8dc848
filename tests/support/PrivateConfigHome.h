// Points XDG_CONFIG_HOME at a fresh folder for as long as it lives, so that nothing run here
// reads or writes the player's own settings and presets. Made first in a test's main, before
// anything looks at the environment.
#pragma once

#include <QTemporaryDir>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace aerolyre {

class PrivateConfigHome {
public:
    PrivateConfigHome() {
        if (!FFolder.isValid() ||
            setenv("XDG_CONFIG_HOME", FFolder.path().toLocal8Bit().constData(), 1) != 0) {
            throw std::runtime_error("cannot make a private XDG_CONFIG_HOME: " +
                                     FFolder.errorString().toStdString());
        }
    }
    PrivateConfigHome(const PrivateConfigHome&) = delete;
    PrivateConfigHome& operator=(const PrivateConfigHome&) = delete;

    /// The folder, which goes with this object.
    std::string Path() const { return FFolder.path().toStdString(); }

private:
    QTemporaryDir FFolder;
};

} // namespace aerolyre
