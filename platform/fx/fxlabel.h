#pragma once
// The effect label: a caption or a picture, changed by numbered properties
// (setProp(FxProp::Effect, 44)). The draw switch (property 1) decides when changes show:
// while it is False the label keeps the image it shows; setting it True draws, playing
// the pending transition (20 speed, 21 step, 77 effect). Transitions themselves are not
// drawn here: a pending one shows as an immediate change, followed by Notify when
// property 92 asks for it.

#include "platform/fx/fxcontrol.h"
#include "platform/fx/fxprops.h"

namespace plat {

class FxLabel : public FxControl {
    Q_OBJECT
public:
    explicit FxLabel(QWidget *parent = nullptr);

    void setProp(FxProp id, const QVariant &value) { setPropValue(static_cast<int>(id), value); }
    void setProp(FxProp id, const QImage &picture) { setPropValue(static_cast<int>(id), pictureValue(picture)); }
    QVariant prop(FxProp id) const;
    int propInt(FxProp id) const { return prop(id).toInt(); }
    void Command(int id);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // Vertical text offset by name (the same value as property 42).
    double TextY() const { return number(static_cast<int>(FxProp::TextOffsetY)); }
    void setTextY(double pixels) { setProp(FxProp::TextOffsetY, pixels); }
    QImage Picture() const { return image(static_cast<int>(FxProp::Picture)); }

    // The image the label shows now (what a screen grab of it gives).
    QImage shownImage() const { return m_shown; }

    // End of a transition started with property 92 True.
    std::function<void()> onNotify;
    // Raised after every caption change.
    std::function<void()> onCaptionChanged;

    void copyFrom(const FxLabel &other);

protected:
    void propChanged(int id) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void geometryApplied() override;

private:
    bool drawing() const { return flag(static_cast<int>(FxProp::DrawSwitch)); }
    // The label's content alone, on a transparent ground.
    QImage render() const;
    // What lies beneath the label in its parent (siblings above too when `all`).
    QImage grabBeneath(bool all) const;
    void redraw();
    void drawText(QPainter &p) const;

    QString m_caption;
    QImage m_shown;
    QImage m_beneath;
};

} // namespace plat
