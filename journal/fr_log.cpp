#include "journal/fr_log.h"

#include "platform/forms/vb.h"
#include "platform/text/text.h"
#include "shell/fr_r1.h"
#include "shell/layout.h"
#include "shell/state.h"
#include "stage/form_scaling.h"

#include <QFile>

QStringList ProtocolLines(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype begin = 0;
    const qsizetype size = bytes.size();
    while (begin < size) {
        qsizetype cr = bytes.indexOf('\r', begin);
        if (cr < 0) {
            lines << plat::fromCp1251(bytes.constData() + begin, size - begin);
            break;
        }
        lines << plat::fromCp1251(bytes.constData() + begin, cr - begin);
        begin = cr + 1;
        if (begin < size && bytes[begin] == '\n')
            ++begin;
    }
    return lines;
}

FR_LogForm::FR_LogForm(const QString &logName) : plat::Form(plat::Form::Windowed), m_logName(logName)
{
    setName(QStringLiteral("FR_Log"));
    // No minimise button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setBackColor(static_cast<int32_t>(0x8000000F));
    Move(0, 0, 7896, 5352);

    Log = new plat::TextBox(this, true);
    Log->setName(QStringLiteral("Log"));
    Log->setFontName(QStringLiteral("Arial"));
    Log->setFontSize(8.4);
    Log->setFontBold(true);
    VScroll1 = new plat::ScrollBar(Qt::Vertical, this);
    VScroll1->setName(QStringLiteral("VScroll1"));
    VScroll1->Move(7896 - 255 - 120, 0, 255, 5352 - 405);
    Log->Move(0, 0, 7896 - 120, 5352 - 405);
    VScroll1->onChange = [this] { VScroll1_Change(); };

    // Esc closes the viewer, also where no window manager draws its close box.
    setKeyPreview(true);
    onKeyDown = [this](int &keyCode, int) {
        if (keyCode == plat::vbKeyEscape) {
            keyCode = 0;
            Hide();
        }
    };
    onLoad = [this] { Form_Load(); };
    onResize = [this] { Form_Resize(); };
}

void FR_LogForm::Form_Load()
{
    setIcon(FR_R1().Icon());
    ScaleFormToScreen(*this);
    // The bar keeps its design width.
    const int factor = std::max<int>(1, shell().ScaleFactor);
    VScroll1->setWidth(VScroll1->Width() / factor);
    CenterForm(*this);
    if (m_logName.isEmpty()) {
        VScroll1->setVisible(false);
        return;
    }
    QFile file(m_logName);
    if (file.open(QIODevice::ReadOnly))
        Lines = ProtocolLines(file.readAll());
    const int n = static_cast<int>(Lines.size());
    VScroll1->onChange = nullptr;
    VScroll1->setMin(1);
    VScroll1->setMax(n > 12 ? n - 10 : n);
    VScroll1->setSmallChange(1);
    VScroll1->setLargeChange(std::max(1, n / 10));
    VScroll1->setValue(1);
    VScroll1->onChange = [this] { VScroll1_Change(); };
    VScroll1_Change();
}

void FR_LogForm::VScroll1_Change()
{
    const qsizetype v = VScroll1->Value();
    QString text;
    for (qsizetype line = v; line < v + kWindowLines; ++line) {
        if (line >= 1 && line <= Lines.size())
            text += Lines[line - 1];
        text += QLatin1String("\r\n");
    }
    Log->setText(text);
}

void FR_LogForm::Form_Resize()
{
    const double width = Width(), height = Height();
    VScroll1->Move(width - VScroll1->Width() - 120, 0, VScroll1->Width(), std::max(0.0, height - 405));
    Log->Move(0, 0, std::max(0.0, width - 120), VScroll1->Height());
}
