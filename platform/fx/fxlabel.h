#pragma once
// The effect label: a caption or a picture, changed by numbered properties
// (setProp(FxProp::Effect, 44)). The draw switch (property 1) decides when changes show:
// while it is False the label keeps the image it shows; setting it True plays the pending
// transition (77 effect, 20 speed in ms per step, 21 step in pixels) from the image shown
// (or the one taken by capture state 1, for a transition) to what the label now holds, confined to the
// update area (69..73) when that is on. While the switch is True a change plays the
// pending transition at once. The transition runs on the Runtime clock; its end raises
// Notify once, through the event loop, while property 92 is set.

#include "platform/fx/fxcontrol.h"
#include "platform/fx/fxeffects.h"
#include "platform/fx/fxprops.h"

#include <QStaticText>

#include <memory>
#include <vector>

namespace plat {

class Timer;

class FxLabel : public FxControl {
    Q_OBJECT
public:
    explicit FxLabel(QWidget *parent = nullptr);
    ~FxLabel() override;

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

    // The next transition starts, inside the update area, from what the screen shows there
    // now (the siblings above included: a picture about to be taken away), and outside it
    // from the label's own image; the ground of back style 5 stays. How a label wipes
    // away a picture that lies over it.
    void takeScreenAsOldImage();

    // The image the label shows now (what a screen grab of it gives).
    QImage shownImage() const;
    // A hidden label lets go of the image it shows where it would draw the same one again
    // from its properties (drawing, no transition playing or pending, no update area): it
    // draws it when it is next painted or grabbed. For a window kept hidden between
    // openings.
    void forgetShownImage();
    // True while a transition plays.
    bool transitionRunning() const { return m_frames != nullptr; }

    // Design setting: a caption wraps at the label's width (default); off, it stays one
    // line per line break and is cut at the label's edges (running text).
    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);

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
    QRegion refreshRegion() const override;

private:
    bool drawing() const { return flag(static_cast<int>(FxProp::DrawSwitch)); }
    // Whether a change while drawing plays a transition (an effect at a speed and step).
    bool changesPlayTransitions() const;
    // The label's content alone, on a transparent ground.
    QImage render() const;
    // The same within a part of the label, as an image of the part's size.
    QImage renderPart(const QRect &part) const;
    // What the content of a label that shows just a picture is drawn from: the same key,
    // the same pixels.
    struct PictureKey {
        qint64 picture = 0; // the picture's cache key; 0: not just a picture
        QPointF at;
        int placement = 0;
        bool transparent = false;
        int transparentColor = 0;
        QSize size;
        bool operator==(const PictureKey &) const = default;
    };
    PictureKey pictureKey() const;
    struct Shown {
        Shown() = default;
        Shown(QImage i, QPoint a, bool p, QRegion o) : image(std::move(i)), at(a), part(p), opaque(std::move(o)) {}
        Shown(QImage i, QPoint a, bool p, QRegion o, const PictureKey &k) : Shown(std::move(i), a, p, std::move(o))
        {
            drawnFrom = k;
        }
        QImage image;         // null: nothing shown
        QPoint at;            // where the image's corner lies in the label
        bool part = false;    // transparent outside the image (else the image is all there is)
        QRegion opaque;       // where the image is known to be fully opaque (label coordinates)
        PictureKey drawnFrom; // set when the image is just the label's picture as it stands
    };
    // What the label shows with nothing to keep from before: its content as small as it
    // is drawn (a slot is the size of the frame, its picture often a tenth of it).
    Shown renderShown() const;
    // Just a placed picture: no ground, kept pictures, bands or caption.
    bool onlyPicture() const;
    // What the label shows now: the frame of a running transition, or m_shown.
    Shown shownNow() const;
    // A shown image as one of the label's size (a part on a transparent ground).
    QImage wholeImage(const Shown &shown) const;
    // What an instant draw leaves shown: `from` with the update area drawn anew (the
    // whole label without an update area).
    Shown instantImage(Shown from, const QRect &area);
    // An opaque picture at the corner fills the label and nothing is drawn over it.
    bool pictureIsAll() const;
    // True when the label draws nothing at all (no ground, picture, caption or border):
    // it then keeps no image.
    bool showsNothing() const;
    // What a finished draw leaves shown: nothing while the label shows nothing; drops a
    // ground that will not be drawn.
    Shown endImage(const FxTransitionFrames &frames);
    // A transparent image of the label's size where there is none (a transition's ends).
    QImage blankIfNull(const QImage &image) const;
    // What the screen shows in the label's rectangle: its parent and the siblings beneath,
    // the label itself when `self` and it is visible, the siblings above when `above`.
    QImage grabScreen(bool self, bool above) const;
    // A layer of a grab: a widget and where it is drawn (parent coordinates).
    struct GrabLayer {
        QWidget *widget = nullptr; // null: the parent's ground
        QRegion clip;
    };
    // The layers a grab draws, bottom to top (the parent's ground first); needs a parent.
    std::vector<GrabLayer> grabLayers(bool self, bool above) const;
    // True when a grab with `self` would show nothing but the parent's own ground, which
    // the parent fills under the label on screen anyway.
    bool onlyGroundBeneath(bool above) const;
    // A property changed while drawing: the label shows it at once (a running transition
    // heads for it instead).
    void redraw();
    // Applies the changes redraw() left for later.
    void settle();
    // Whether the label paints its whole rectangle opaquely, as the window sees it.
    void noteOpaque();
    // A property or the caption changed: drawn at once, or with the pending transition.
    void changed();
    // The pending transition starts (an instant one announces its end only when the draw
    // switch was turned on).
    void play(bool switchedOn);
    void frameTick();
    // Ends a running transition: on the frame reached (kStop, no Notify) or on its last
    // frame with Notify now (kEndNow, from the frame timer) or at the next event pump.
    enum Ending { kStop, kEndNow, kEndLater };
    void finish(Ending how);
    // Raises Notify at the next event pump, if property 92 is still set then.
    void announceLater();
    void capture(int state);
    QRect updateArea() const;
    // Where a transition without an update area plays: the place of a label's lone placed
    // picture together with `old`, where the label showed something of its own before;
    // else the whole label.
    QRect transitionArea(const QRect &old) const;
    // Where the label shows anything of its own now (outside it, it is transparent).
    QRect ownBounds() const;
    // Where the label's content draws anything (outside it, it is transparent).
    QRect contentBounds() const;
    // The old image of a transition over `area` from a grab of the screen: the grab inside
    // the area, the label's own old image `own` outside it (nothing changes there).
    QImage screenWithin(const QImage &screen, const QRect &area, const QImage &own) const;
    FxWand wand() const;
    void drawText(QPainter &p) const;
    struct CaptionLayout;
    // Lays the caption out (and the one-line caption's static text, when it changed).
    CaptionLayout captionLayout() const;
    // Draws the laid-out caption moved by (dx, dy) with the painter's pen.
    void drawCaption(QPainter &q, const CaptionLayout &c, int dx, int dy) const;
    // Text styles 4 and 5 (a shadow) and 6 (a block): the shadow beneath the letters only.
    void drawShadowUnderLetters(QPainter &p, const CaptionLayout &c, const QColor &ink, const QColor &shadow,
                                int style) const;

    QString m_caption;
    bool m_wordWrap = true;
    // A one-line unwrapped caption (running text) laid out once: moving it (its offset
    // changes every few milliseconds) draws the glyphs again but never lays out the
    // whole line anew, which for a line of some kilobytes cost milliseconds a step.
    mutable QStaticText m_line;
    mutable QFont m_lineFont;
    Shown m_shown;        // what the label shows while no transition runs
    bool m_dirty = false; // changes made while drawing that m_shown does not show yet
    QImage m_beneath;     // capture state 1: the ground of back style 5
    QImage m_fromCapture; // capture state 1: the old image of the next transition
    // Painting on screen: what the labels above this one cover opaquely (this label's
    // coordinates), which need not be painted here first.
    QRegion coveredAbove() const;
    QImage m_kept;        // capture state 3: pictures kept under the label's own one
    QImage m_keptPicture; // capture state 3 once: the one kept picture, drawn at m_keptAt
    QPointF m_keptAt;
    bool keptNothing() const { return m_kept.isNull() && m_keptPicture.isNull(); }
    // Every pixel fully opaque (those in `known` are not looked at).
    static bool opaque(const QImage &img, const QRect &known = QRect());
    // Where the label's own picture is drawn opaque (label coordinates; empty if nowhere).
    QRect opaquePicture() const;
    std::unique_ptr<FxTransitionFrames> m_frames;
    QRect m_framesBounds; // where the running transition's frames may show anything
    FxTiming m_timing;
    int64_t m_startMs = 0;
    Timer *m_frameTimer = nullptr;
};

} // namespace plat
