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

// A runtime folder that "nobody" owns, as Qt wants of a program that runs as that account:
// without one Qt makes "runtime-nobody" in the temporary folder, and nobody removes it.
// Goes with the object; path() is empty where it could not be given to nobody.
class NobodysRuntimeFolder {
public:
    NobodysRuntimeFolder()
    {
        m_given = m_folder.isValid() && ::chown(QFile::encodeName(m_folder.path()).constData(), 65534, 65534) == 0;
    }
    QString path() const { return m_given ? m_folder.path() : QString(); }

private:
    QTemporaryDir m_folder;
    bool m_given = false;
};

// Runs a step as another account: as root (as CI runs) in a child that became "nobody";
// otherwise as this account, who then stands for the other. Returns the step's result.
inline bool asAnotherAccount(const std::function<bool()> &step)
{
    if (geteuid() != 0)
        return step();
    constexpr uid_t kNobody = 65534;
    const NobodysRuntimeFolder runtime;
    const QByteArray runtimePath = QFile::encodeName(runtime.path());
    const pid_t child = fork();
    if (child == 0) {
        if (!runtimePath.isEmpty())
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
