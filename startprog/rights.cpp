#include "startprog/rights.h"

#include "setup/copying.h"
#include "shell/folders.h"
#include "shell/state.h"
#include "startprog/start_program.h"
#include "startprog/writable_state.h"

#include <QFile>
#include <QRegularExpression>

#include <acl/libacl.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace startprog {

namespace {
void GrantAccess(const QString &account, const QString &path);

void say(const QString &text) { TitledMsgBox(text); }

// Closes a descriptor and frees ACLs however a step ends.
struct Held {
    int fd = -1;
    acl_t access = nullptr, defaults = nullptr, next = nullptr, nextDefault = nullptr;
    ~Held()
    {
        for (acl_t a : {access, defaults, next, nextDefault})
            if (a)
                acl_free(a);
        if (fd >= 0)
            ::close(fd);
    }
};

// A copy of `old` without the account's entries and the mask, then the account's entry
// with `perms` and the mask the entries need. Null after a failure, which it has named.
acl_t withAccount(acl_t old, uid_t uid, acl_perm_t perms, acl_t baseFrom)
{
    acl_t next = acl_init(8);
    if (!next) {
        say(QStringLiteral("Error: Unable to Initialize New ACL"));
        return nullptr;
    }
    // An empty default ACL takes the folder's owner, group and other entries, as setfacl does.
    const bool empty = baseFrom && acl_entries(old) == 0;
    acl_t source = empty ? baseFrom : old;
    acl_entry_t entry;
    int i = 0;
    for (int got = acl_get_entry(source, ACL_FIRST_ENTRY, &entry); got != 0;
         got = acl_get_entry(source, ACL_NEXT_ENTRY, &entry), ++i) {
        if (got < 0) {
            say(QStringLiteral("Error: Unable to Obtain ACE (%1)").arg(i));
            acl_free(next);
            return nullptr;
        }
        acl_tag_t tag;
        acl_get_tag_type(entry, &tag);
        if (tag == ACL_MASK)
            continue;
        if (empty && tag != ACL_USER_OBJ && tag != ACL_GROUP_OBJ && tag != ACL_OTHER)
            continue;
        if (tag == ACL_USER) {
            void *q = acl_get_qualifier(entry);
            const bool same = q && *static_cast<uid_t *>(q) == uid;
            acl_free(q);
            if (same)
                continue;
        }
        acl_entry_t copy;
        if (acl_create_entry(&next, &copy) != 0 || acl_copy_entry(copy, entry) != 0) {
            say(QStringLiteral("Error: Unable to Add ACE to New ACL"));
            acl_free(next);
            return nullptr;
        }
    }
    acl_entry_t own;
    acl_permset_t set;
    if (acl_create_entry(&next, &own) != 0 || acl_set_tag_type(own, ACL_USER) != 0 || acl_set_qualifier(own, &uid) != 0
        || acl_get_permset(own, &set) != 0 || acl_clear_perms(set) != 0 || acl_add_perm(set, perms) != 0
        || acl_set_permset(own, set) != 0) {
        say(QStringLiteral("Error: Unable to Add ACL to DACL"));
        acl_free(next);
        return nullptr;
    }
    if (acl_calc_mask(&next) != 0 || acl_valid(next) != 0) {
        say(QStringLiteral("Error: Unable to Set New DACL to Security Descriptor"));
        acl_free(next);
        return nullptr;
    }
    return next;
}

// "X:\..." or an absolute path on this computer, with either separator (older settings
// hold "\home\..."); not "\\server\share" nor "//server/share", nor a relative path.
bool localFolder(const QString &path)
{
    if (path.size() >= 3 && path[0].isLetter() && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/'))
        return true;
    const bool network = path.startsWith(QStringLiteral("//")) || path.startsWith(QStringLiteral("\\\\"));
    return !network && (path.startsWith(u'/') || path.startsWith(u'\\'));
}

} // namespace

void UidRange(const QByteArray &loginDefs, unsigned long &low, unsigned long &high)
{
    low = 1000;
    high = 60000;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QByteArray &line : loginDefs.split('\n')) {
        const QStringList words = QString::fromLocal8Bit(line).trimmed().split(blanks);
        if (words.size() < 2)
            continue;
        bool ok = false;
        const unsigned long value = words[1].toULong(&ok, 0);
        if (!ok)
            continue;
        if (words[0] == u"UID_MIN")
            low = value;
        else if (words[0] == u"UID_MAX")
            high = value;
    }
}

QStringList GetLocalUsers()
{
    unsigned long low, high;
    QFile defs(startState().LoginDefs);
    UidRange(defs.open(QIODevice::ReadOnly) ? defs.read(1 << 20) : QByteArray(), low, high);
    QStringList names;
    setpwent();
    while (const passwd *pw = getpwent())
        if (pw->pw_uid >= low && pw->pw_uid <= high)
            names << QString::fromLocal8Bit(pw->pw_name);
    endpwent();
    names.removeDuplicates();
    return names;
}

void UnlockF(const QString &path, const QStringList &accounts)
{
    const QString target = path.trimmed();
    for (const QString &account : accounts)
        GrantAccess(account.trimmed(), target);
}

namespace {
// Gives the account read and write (and search on a folder, also as its default entry) on
// a folder or plain file, replacing that account's earlier entries and keeping the
// others'. A link or anything else is left alone. An unknown account or a failing step
// shows the step's message (in English, as the system's own).
void GrantAccess(const QString &account, const QString &path)
{
    const passwd *pw = getpwnam(account.toLocal8Bit().constData());
    if (!pw || account.isEmpty()) {
        say(QStringLiteral("Error: Unable to Lookup the Current User Account: ") + account);
        return;
    }
    const uid_t uid = pw->pw_uid;
    Held h;
    // Taken without following a link and changed through that very file (its /proc/self/fd
    // name): a link put into USERS cannot pass the rights on to a file elsewhere, and
    // nothing is opened for reading (a FIFO does not block, an unreadable file is no hindrance).
    h.fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (h.fd < 0 || fstat(h.fd, &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
        return;
    const bool folder = S_ISDIR(st.st_mode);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(h.fd);
    h.access = acl_get_file(self.constData(), ACL_TYPE_ACCESS);
    if (!h.access)
        return; // the file system keeps no rights to read: nothing to change
    const acl_perm_t perms = folder ? (ACL_READ | ACL_WRITE | ACL_EXECUTE) : (ACL_READ | ACL_WRITE);
    h.next = withAccount(h.access, uid, perms, nullptr);
    if (!h.next)
        return;
    if (folder) {
        h.defaults = acl_get_file(self.constData(), ACL_TYPE_DEFAULT);
        if (!h.defaults)
            return;
        h.nextDefault = withAccount(h.defaults, uid, perms, h.access);
        if (!h.nextDefault)
            return;
    }
    // As the rights are written whole in one last step, a failure above leaves them as they were.
    if (acl_set_file(self.constData(), ACL_TYPE_ACCESS, h.next) == 0 && folder)
        acl_set_file(self.constData(), ACL_TYPE_DEFAULT, h.nextDefault);
}
} // namespace

void GrantRightsOnUsers()
{
    // The ACL functions exist on every system this program runs on, so the system's
    // version needs no test here.
    const QString work = shell::state().WorkFolder;
    const QString users = shell::LocalPath(work + QStringLiteral("/USERS"));
    if (!shell::FileListed(users + QStringLiteral("/All1.txt")))
        return;
    // The marker asks for the rights: a folder they cannot be given on is named, not passed over.
    if (!localFolder(work)) {
        say(QStringLiteral("Error: Unable to Grant Access on ") + work
            + QStringLiteral(": not a folder of this computer"));
        return;
    }
    const QStringList accounts = GetLocalUsers();
    UnlockF(users, accounts);
    for (const QString &name : setup::FolderEntries(users, false)) {
        const QString file = users + u'/' + name;
        UnlockF(file, accounts);
        say(file);
    }
}

} // namespace startprog
