/*
 * Shows the tasks of the current section in a sorted list and lets the pupil work on one or the
 * teacher create and edit them. Form_Load prepares the task folder, the colours and the list, and
 * Form_Resize lays the window out in twips. FillListPr ties each list entry to a base name in
 * m_names, and selectedName follows that tie back, so a command works from the file's name and not
 * from the title. The album and the comment view are opened by script command lines through
 * runCommand; where the form hides itself for one, comeBack shows it again afterwards.
 */
#include "works/fr_prakt.h"

#include "lecture/keys.h"
#include "controls/tovrelbutton/propertybag.h"
#include "controls/tovrelbutton/tovrelbutton.h"
#include "services/journal_services.h"
#include "lecture/choice.h"
#include "platform/files/paths.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "script/call_levels.h"
#include "script/dispatcher.h"
#include "shell/folders.h"
#include "shell/fr_r1.h"
#include "shell/state.h"
#include "shell/textutil.h"
#include "shell/form_scaling.h"
#include "works/run_editor.h"
#include "works/task_store.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QPointer>

namespace works {

namespace {

plat::FormSlot<FR_PraktForm> g_prakt;

using plat::kTwipsPerPixel;

// Makes a raised button with the form's bold Arial caption. The size is a starting one that the
// caller may change, as GoComment does; at 15 twips to a pixel, 2400 by 375 twips would be 160 by
// 25 pixels.
TovrelButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new TovrelButton(parent, name);
    b->initNew();
    b->setCaption(caption);
    b->buttonFont().setName(QStringLiteral("Arial"));
    b->buttonFont().setSize(8.4);
    b->buttonFont().setBold(true);
    b->buttonFont().setCharset(204);
    b->setRaised(true);
    b->resize(int(2400 / kTwipsPerPixel), int(375 / kTwipsPerPixel));
    return b;
}

// The edition's colours (SetButtonColours names them as the outside control's properties)
// taken into the button through its saved description.
void setEditionColours(TovrelButton &b)
{
    // A bare QObject collects the colours: each property it does not declare becomes a dynamic
    // one, and the loop below can list those by name.
    QObject colours;
    shell::SetButtonColours(&colours);
    tovrel::PropertyBag bag;
    // The bag is filled with the button's whole description first, so that reading it back changes
    // the colours and leaves caption, font and the rest as they were.
    b.writeProperties(bag);
    for (const QByteArray &name : colours.dynamicPropertyNames())
        bag.set(QString::fromLatin1(name), colours.property(name.constData()));
    b.readProperties(bag);
}

// Places an outside button at a place given in twips.
void placeAt(QWidget &b, double left, double top) { b.move(int(left / kTwipsPerPixel), int(top / kTwipsPerPixel)); }

// Form_Resize reckons in twips while Qt keeps pixels, so sizes are converted here and turned back
// in placeAt.
double heightTwips(const QWidget &w) { return w.height() * kTwipsPerPixel; }
double widthTwips(const QWidget &w) { return w.width() * kTwipsPerPixel; }

// Read from the shared state at each call. The form keeps no copy of the number apart from the
// caption text made in Form_Load.
int section() { return shell::state().CurrentSection; }

// The paragraph's album: its Album item may name a work after the album ("\ini\p1.TXT,0"),
// which the task's own work replaces.
QString albumName() { return lecture::choiceState().CurrentAlbum.section(QLatin1Char(','), 0, 0).trimmed(); }

} // namespace

FR_PraktForm::FR_PraktForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Prakt"));
    setKeyPreview(true);
    setFontName(QStringLiteral("Arial"));
    setFontSize(8.4);
    setFontBold(true);

    Menu = new QMenuBar(this);
    Menu->setObjectName(QStringLiteral("Menu"));
    // Index -1 marks an item that stands alone; the teacher's items share one name and are told
    // apart by their index.
    auto item = [this](QMenu *menu, const QString &text, const QString &name, int index, std::function<void()> run) {
        return plat::AddMenuItem(*Menu, menu, text, name, index, run);
    };
    item(nullptr, QStringLiteral("Работа"), QStringLiteral("Work"), -1, [this] { StartWork_Click(); });
    QMenu *tech = Menu->addMenu(QStringLiteral("Учителю"));
    tech->setObjectName(QStringLiteral("Tech"));
    const char *teacherItems[] = {"Просмотреть комментарий к заданию",
                                  "Создать новое задание",
                                  "Редактировать задание",
                                  "Редактировать комментарий к заданию",
                                  "-",
                                  "Удалить задание"};
    // The place in teacherItems is also the number Teacher_Click switches on, so moving a text
    // here without moving its case would make the item run another command.
    for (int i = 0; i < int(Teacher.size()); ++i) {
        QAction *a = item(tech, QString::fromUtf8(teacherItems[i]), QStringLiteral("Teacher"), i,
                          [this, i] { Teacher_Click(i); });
        if (i == 4)
            a->setSeparator(true);
        // Leaves items 1, 2 and 3 in view: create, edit the task, edit its comment. The separator
        // goes too, as nothing visible follows it.
        a->setVisible(i != 0 && i != 4 && i != 5);
        Teacher[size_t(i)] = a;
    }
    item(nullptr, QStringLiteral("Выход"), QStringLiteral("Exit"), -1, [this] { LExit_Click(); });

    ListPr = new plat::ListBox(this);
    ListPr->setName(QStringLiteral("ListPr"));
    ListPr->setSorted(true);
    ListPr->setFontName(QStringLiteral("Arial"));
    ListPr->setFontSize(8.4);
    ListPr->setFontBold(true);
    ListPr->onDblClick = [this] { StartWork_Click(); };

    StartWork = button(this, QStringLiteral("StartWork"), QStringLiteral("Работа"));
    GoComment = button(this, QStringLiteral("GoComment"), QStringLiteral("Комментарий к заданию (для учителя)"));
    // Wider than the standard button because of its long caption; the height is taken from
    // StartWork so that the row stays even.
    GoComment->resize(int(4200 / kTwipsPerPixel), StartWork->height());
    GoComment->setVisible(false);
    LExit = button(this, QStringLiteral("LExit"), QStringLiteral("Выход"));
    connect(StartWork, &TovrelButton::Click, this, [this] { StartWork_Click(); });
    connect(GoComment, &TovrelButton::Click, this, [this] { Teacher_Click(0); });
    connect(LExit, &TovrelButton::Click, this, [this] { LExit_Click(); });

    onKeyDown = [this](int &keyCode, int) {
        if (keyCode == plat::vbKeyEscape) {
            // The key is zeroed before the form hides, which marks it as used up.
            keyCode = 0;
            LExit_Click();
        } else {
            lecture::QuitOnF4(keyCode);
        }
    };
    onLoad = [this] { Form_Load(); };
    onResize = [this] { Form_Resize(); };
}

void FR_PraktForm::Form_Load()
{
    setIcon(shell::FR_R1().Icon());
    setCaption(QStringLiteral("Творческие задания к разделу ") + QString::number(section()));
    shell::ScaleFormToScreen(*this);
    QDir().mkpath(shell::LocalPath(TaskFolder(section())));
    // The folder may have just been made, so path lookups remembered from before it existed are
    // dropped.
    plat::clearPathCache();
    for (TovrelButton *b : {StartWork, GoComment, LExit})
        setEditionColours(*b);
    // Must follow the colouring loop: the form takes its ground from the button, which has the
    // edition's colour only by now.
    setBackColor(int32_t(StartWork->backColor()));
    // The form's colours would reach the menu bar too: black items on the edition's dark
    // colour. The bar keeps the desktop's colours, each role set so none is inherited.
    QPalette desktop = QApplication::palette();
    // A full resolve mask marks each role as set by hand, and Qt then takes none of them from the
    // parent's palette.
    desktop.setResolveMask(~QPalette::ResolveMask(0));
    Menu->setPalette(desktop);
    Menu->setAutoFillBackground(true);
    FillListPr();
    setWindowState(plat::vbMaximized); // over the whole screen, where the lecture screen was
    Form_Resize();
}

// Places everything from the present window size and the scale factor, so it can be called at any
// time once the controls exist.
void FR_PraktForm::Form_Resize()
{
    if (WindowState() == 1)
        return; // the lecture screen goes down with the host
    const double s = shell::state().ScaleFactor;
    const double menu = Menu->sizeHint().height() * kTwipsPerPixel;
    Menu->setGeometry(0, 0, width(), Menu->sizeHint().height());
    const double buttonHeight = heightTwips(*StartWork);
    // The list gets what is left after the menu, two button heights and the margins. With a scale
    // of 1, a height of 7000, a menu of 300 and buttons of 375 that is 7000 - 300 - 750 - 200 =
    // 5750 twips. The lower bound of 0 keeps a very low window from giving a negative height.
    ListPr->Move(50 * s, menu + 50 * s, ScaleWidth() - 120 - 100 * s,
                 std::max(0.0, ScaleHeight() - menu - 2 * buttonHeight - 200 * s));
    const double top = ListPr->Top() + ListPr->Height() + buttonHeight / 2;
    // Counted in widths of StartWork, that button covers 0.5 to 1.5 and GoComment begins at 2,
    // half a width further on. LExit keeps the same half width free at the right edge.
    placeAt(*StartWork, widthTwips(*StartWork) / 2, top);
    placeAt(*GoComment, widthTwips(*StartWork) / 2 + 1.5 * widthTwips(*StartWork), top);
    placeAt(*LExit, ScaleWidth() - 1.5 * widthTwips(*LExit), top);
}

// Clears the list and m_names together, since the numbers stored in the entries are only good for
// the names gathered in the same pass.
void FR_PraktForm::FillListPr()
{
    ListPr->Clear();
    m_names.clear();
    for (const TaskEntry &task : ListTasks(section())) {
        ListPr->AddItem(task.title);
        // NewIndex is where sorting put the entry just added, and m_names.size() is the place its
        // name is about to take. If "B" comes first and "A" second, "A" stands at list index 0 but
        // carries 1, so the name must be appended after this line.
        ListPr->setItemData(ListPr->NewIndex(), int32_t(m_names.size()));
        m_names << task.name;
    }
}

bool FR_PraktForm::selectSomething()
{
    if (ListPr->ListCount() == 0)
        return false;
    if (ListPr->ListIndex() < 0)
        ListPr->setListIndex(0);
    return true;
}

QString FR_PraktForm::selectedName() const
{
    const int index = ListPr->ListIndex();
    const int at = index < 0 ? -1 : ListPr->ItemData(index);
    // Gives an empty name when nothing is selected or the stored number lies outside m_names, so
    // callers make sure of a selection first.
    return at >= 0 && at < m_names.size() ? m_names[at] : QString();
}

void FR_PraktForm::runCommand(const QString &command) { script::CallScript(command); }

void FR_PraktForm::comeBack()
{
    lecture::ClearPictures();
    Show();
    ZOrder(0);
}

void FR_PraktForm::StartWork_Click()
{
    const QString pupil = journal::currentUser();
    // Done before the list is looked at, so the pupil's folder is made even in a section that has
    // no tasks yet.
    QDir().mkpath(shell::LocalPath(PupilTaskFolder(section(), pupil)));
    plat::clearPathCache();
    if (!selectSomething()) {
        plat::MsgBox(QStringLiteral("В данном разделе заданий пока нет!"), plat::vbOKOnly);
        return;
    }
    const QString work = PupilTaskWork(section(), pupil, selectedName());
    Hide();
    // Quoted: a task name with a comma still opens its own work.
    runCommand(QStringLiteral(":Album ") + albumName() + QStringLiteral(",\"") + work + u'"');
    comeBack();
}

void FR_PraktForm::Teacher_Click(int index)
{
    // Creating is the one command that makes sense in an empty list; the others need a task to
    // work on and stop here.
    if (index != 1 && !selectSomething()) {
        plat::MsgBox(QStringLiteral("Сначала надо создать хотя бы одно задание."), plat::vbCritical);
        return;
    }
    selectSomething();
    // Taken before the switch because FillListPr, called in several cases, clears the list and the
    // selection with it.
    const QString name = selectedName();
    const QString folder = TaskFolder(section());
    switch (index) {
    case 0:
        runCommand(QStringLiteral(":Dop \\R") + QString::number(section()) + u'\\' + name + QStringLiteral(".txt"));
        runCommand(QStringLiteral(":Dop"));
        lecture::ClearPictures();
        ZOrder(0);
        break;
    case 1:
        // An empty result means that no task was made; the message then names the folder that
        // could not be written. The list is rebuilt in either case.
        if (CreateTask(section()).isEmpty())
            plat::MsgBox(plat::writeFailureText(shell::LocalPath(folder)), plat::vbExclamation);
        FillListPr();
        break;
    case 2:
        Hide();
        runCommand(QStringLiteral(":Album ") + albumName() + QStringLiteral(",\"\\R") + QString::number(section())
                   + u'\\' + name + QStringLiteral(".rft\""));
        comeBack();
        break;
    case 3:
        // The form is disabled while the editor runs, so no second command can start on the same
        // task; it must be enabled again before the list is used.
        setEnabled(false);
        RunEditor(folder + u'\\' + name + QStringLiteral(".txt"), QString());
        setEnabled(true);
        // The text just edited belongs to the list's data, so the titles are read anew.
        FillListPr();
        ZOrder(0);
        break;
    case 5:
        // The question shows the title the teacher sees, while the deletion goes by the base name.
        // Anything but a clear yes leaves the task alone.
        if (plat::MsgBox(QStringLiteral("Вы уверены, что холите удалить задание ") + ListPr->Text() + u'?',
                         plat::vbYesNo)
            == plat::vbYes) {
            DeleteTask(section(), name);
            FillListPr();
        }
        break;
    default:
        break;
    }
}

// Leaves the form loaded, so FR_PraktIfLoaded goes on finding it until UnloadPrakt is called.
void FR_PraktForm::LExit_Click() { Hide(); }

FR_PraktForm *FR_PraktIfLoaded() { return g_prakt.peek(); }

FR_PraktForm &FR_Prakt() { return g_prakt.get(); }

void UnloadPrakt() { g_prakt.unload(); }

} // namespace works
