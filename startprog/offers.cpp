/*
 * Decides on "Да" which font and codec installers of the disc to offer, and starts the one the
 * user accepts. InstallerOffers() is the table, and MakeInstallerOffers() walks it by slot,
 * passing over rows whose installer is absent, that were already answered, or whose font or
 * decoder is present. The answers are kept in the start form's OfferAsked under the same slot
 * numbers, so they last as long as that form. The presence tests can be replaced through callbacks
 * in the start state.
 */
#include "startprog/offers.h"

#include "controls/tovrelbutton/tovrelbutton.h"
#include "platform/files/paths.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "shell/folders.h"
#include "shell/state.h"
#include "startprog/fr_start.h"
#include "startprog/start_program.h"
#include "startprog/writable_state.h"

#include <QLibrary>

namespace startprog {

namespace {

// The decoder list stays empty and the face is filled; present() tells a font offer from a codec
// offer by that alone.
InstallerOffer font(const char *installer, const QString &face)
{
    return {QString::fromLatin1(installer),
            face,
            {},
            QStringLiteral("На Вашем компьютере не установлен шрифт ") + face + QStringLiteral(". Установить его?")};
}

// The empty face marks a codec offer. `what` serves only the question; the test goes by the
// decoder names.
InstallerOffer codec(const char *installer, QStringList decoders, const QString &what)
{
    return {QString::fromLatin1(installer), QString(), std::move(decoders),
            QStringLiteral("На Вашем компьютере не удалось обнаружить ") + what + QStringLiteral(". Установить его?")};
}

bool present(const InstallerOffer &offer)
{
    const StartState &st = startState();
    if (!offer.face.isEmpty())
        return st.fontPresent ? st.fontPresent(offer.face) : FontPresent(offer.face);
    // One decoder is enough: for MPEG Layer-3 a machine with avdec_mp3 but no mpg123audiodec
    // counts as equipped. An empty list would count as missing.
    for (const QString &factory : offer.decoders)
        if (st.decoderPresent ? st.decoderPresent(factory) : DecoderPresent(factory))
            return true;
    return false;
}

// GStreamer is loaded when first asked: the start program plays nothing itself, and a
// machine without it simply lacks every codec.
struct GStreamer {
    using InitCheck = int (*)(int *, char ***, void **);
    using FactoryFind = void *(*)(const char *);
    using Unref = void (*)(void *);
    // Both pointers are set together or stay null, so testing `find` also vouches for `unref`.
    FactoryFind find = nullptr;
    Unref unref = nullptr;
    GStreamer()
    {
        // QLibrary does not unload in its destructor, so the resolved functions stay valid after
        // `lib` is gone. Unlike gst_init, gst_init_check reports a failure instead of ending the
        // program.
        QLibrary lib(QStringLiteral("gstreamer-1.0"), 0);
        auto init = reinterpret_cast<InitCheck>(lib.resolve("gst_init_check"));
        auto f = reinterpret_cast<FactoryFind>(lib.resolve("gst_element_factory_find"));
        auto u = reinterpret_cast<Unref>(lib.resolve("gst_object_unref"));
        if (init && f && u && init(nullptr, nullptr, nullptr)) {
            find = f;
            unref = u;
        }
    }
};

} // namespace

const QList<InstallerOffer> &InstallerOffers()
{
    // The position in this list is the slot number. OfferAsked in the start form has eight
    // elements, so a ninth row needs a longer array, and a changed order changes what each flag
    // means.
    static const QList<InstallerOffer> offers{
        font("/Fonts/times32.exe", QStringLiteral("Times New Roman")),
        font("/Fonts/arial32.exe", QStringLiteral("Arial")),
        font("/Fonts/courie32.exe", QStringLiteral("Courier New")),
        font("/Fonts/georgi32.exe", QStringLiteral("Georgia")),
        font("/Fonts/comic32.exe", QStringLiteral("Comic Sans MS")),
        codec("/Vfw/indeo32.exe", {QStringLiteral("avdec_indeo3")}, QStringLiteral("драйвер Intel Indeo 3.2")),
        codec("/Vfw/l3codecx.exe", {QStringLiteral("mpg123audiodec"), QStringLiteral("avdec_mp3")},
              QStringLiteral("звуковой кодек MPEG Layer-3")),
        codec("/Vfw/wmv9VCMsetup.exe", {QStringLiteral("avdec_wmv3")},
              QStringLiteral("кодек Windows Media Video 9 VCM")),
    };
    return offers;
}

bool FontPresent(const QString &face) { return plat::Screen::Fonts().contains(face, Qt::CaseSensitive); }

bool DecoderPresent(const QString &factory)
{
    // Loaded once per run, and a failure is remembered too: GStreamer installed meanwhile is
    // noticed only at the next start.
    static const GStreamer gst;
    if (!gst.find)
        return false;
    void *found = gst.find(factory.toUtf8().constData());
    // The find call hands over a reference to the factory, which has to be given back; only its
    // existence matters here.
    if (found)
        gst.unref(found);
    return found != nullptr;
}

bool MakeInstallerOffers(FR_StartForm &start)
{
    const QList<InstallerOffer> &offers = InstallerOffers();
    for (int slot = 0; slot < offers.size(); ++slot) {
        const InstallerOffer &offer = offers[slot];
        const QString installer = shell::LocalPath(shell::state().ProgramFolder + offer.installer);
        // The presence test stands last, so GStreamer is not loaded unless a codec installer is on
        // the disc and still unanswered.
        if (!shell::FileExists(installer) || start.OfferAsked[slot] != 0 || present(offer))
            continue;
        plat::Screen::setMousePointer(plat::vbDefault);
        const int answer = TitledMsgBox(offer.question, plat::vbYesNo + plat::vbExclamation);
        // Marked before the answer is looked at, so a refusal and a failed start also count as
        // answered. If slot 0 is refused, slot 1 may be asked in the same pass; if that is
        // accepted, the next "Да" passes over both and goes on at slot 2.
        start.OfferAsked[slot] = -1;
        if (answer != plat::vbYes)
            continue;
        // The installer is a program of the disc: started as it is, no shell, not waited for.
        if (!StartProgram(installer, {}))
            TitledMsgBox(QStringLiteral("Не удалось запустить программу ") + installer + QStringLiteral("."),
                         plat::vbCritical);
        // Reached after a failed start as well: the pause, the enabling and the true result are
        // the same in both cases.
        WaitSeconds(5);
        start.setEnabled(true);
        start.Command1->setEnabled(true);
        return true;
    }
    return false;
}

} // namespace startprog
