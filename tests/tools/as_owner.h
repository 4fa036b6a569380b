#pragma once
// Runs a step as the owner of a folder and a file with the given modes, so that what the
// modes forbid fails. As root (who may do everything, as CI runs) the step runs in a child
// that became "nobody", the owner of both. Returns the step's result; the folder is open
// to its owner again afterwards.
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv {

// Runs a step as another account: as root (as CI runs) in a child that became "nobody";
// otherwise as this account, who then stands for the other. Returns the step's result.
inline bool asAnotherAccount(const std::function<bool()> &step)
{
    if (geteuid() != 0)
        return step();
    constexpr uid_t kNobody = 65534;
    // Qt wants a runtime folder the account owns; without one it makes "runtime-nobody" in
    // the temporary folder, which nobody removes. The child's own goes with this call.
    QTemporaryDir runtime;
    const QByteArray runtimePath = QFile::encodeName(runtime.path());
    const bool ownRuntime = runtime.isValid() && ::chown(runtimePath.constData(), kNobody, kNobody) == 0;
    const pid_t child = fork();
    if (child == 0) {
        if (ownRuntime)
            qputenv("XDG_RUNTIME_DIR", runtimePath);
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(2);
        _exit(step() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << "could not become nobody";
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

inline bool asOwnerWith(const QString &root, const QString &folder, mode_t folderMode, const QString &file,
                        mode_t fileMode, const std::function<bool()> &step)
{
    const QByteArray f = QFile::encodeName(folder), name = QFile::encodeName(file);
    ::chmod(name.constData(), fileMode);
    ::chmod(f.constData(), folderMode);
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        constexpr uid_t kNobody = 65534;
        ::chmod(QFile::encodeName(root).constData(), 0711);
        (void)!::chown(f.constData(), kNobody, kNobody);
        (void)!::chown(name.constData(), kNobody, kNobody);
    }
    const bool result = asAnotherAccount(step);
    if (asRoot)
        ::chmod(QFile::encodeName(root).constData(), 0700);
    ::chmod(f.constData(), 0700);
    return result;
}

} // namespace testenv
