/*
 * Drives the window's own signal wiring from a table: a row applies a stimulus to one part, such
 * as an action, a list view, the preview or the simulation mediator, and then checks the state of
 * the part that must react. The fixture puts a project of three images into the window, and the
 * steps look the parts up in the window as they run. The rows run in order on one window, so what
 * one row leaves behind is the starting state of the next. Moving or removing a row can therefore
 * change what its neighbours prove.
 */
#include "tessaloom/gui/overlays/bandingstoolplugin.h"
#include "tessaloom/gui/views/anaglyphlistview.h"
#include "tessaloom/gui/views/compositeimagepreviewwidget.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/sequenceinfowidget.h"
#include "tessaloom/gui/views/thumblistview.h"
#include "tessaloom/gui/views/thumblistviewmediator.h"
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/gui/window/windowfixture.h"

#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "render/simulationmediator.h"

#include <QAction>
#include <QImage>
#include <QTabWidget>

#include <functional>

namespace {

// The window over a project of three small views.
class TessaloomWindowConnectionsTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
        // The order matters to the hover rows: index 1 must be b.png and index 2 must be c.png.
        // The number of files is what the selection row expects as "selected 3".
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            ASSERT_TRUE(image.save(path(name)));
            auto file = std::make_shared<FileData>();
            file->setFilePath(path(name));
            file->setFileName(name);
            project->print()->image()->files()->append(file);
        }
        // The window member already exists when SetUp runs. It gets the project only once all
        // three files are in it, so the rows do not depend on the views following later additions.
        window.setModel(project);
    }

public: // the table's steps reach the parts through the fixture
    // Without a name the search goes by type alone and takes the first match, which suits parts
    // that have no object name to ask for. The check is an EXPECT because an ASSERT can only stand
    // in a function returning void.
    template <typename T> T* part(const char* name = nullptr) const {
        auto* found = name ? window.findChild<T*>(QString::fromLatin1(name)) : window.findChild<T*>();
        EXPECT_NE(found, nullptr) << (name ? name : "unnamed part");
        return found;
    }
    QString label() const { return part<SequenceInfoWidget>("sequenceInfo")->text(); }

    TessaloomWindow window{QString{}};
};

// What the window's own connections do, one row per connection: a stimulus, then what must follow.
TEST_F(TessaloomWindowConnectionsTest, EachConnectionHasItsEffect) {
    using Step = std::function<void(TessaloomWindowConnectionsTest&)>;
    // These helpers take the fixture as a generic parameter, so its type is dependent and the call
    // needs the "template" keyword to parse. Storing the lambdas as Step is what fixes the
    // parameter to this fixture.
    const auto thumbs = [](auto& t) { return t.template part<ThumbListView>("thumbListView"); };
    const auto anaglyphs = [](auto& t) { return t.template part<AnaglyphListView>("anaglyphListView"); };
    const auto mediator = [](auto& t) { return t.template part<ThumbListViewMediator>(); };
    const auto preview = [](auto& t) {
        return t.template part<CompositeImagePreviewWidget>("compositePreview");
    };
    const auto action = [](auto& t, const char* name) { return t.template part<QAction>(name); };
    const struct {
        const char* row;
        Step stimulus;
        Step expected;
    } rows[] = {
        {"1 original view checked -> normal image",
         [&](auto& t) {
             // QAction reports a toggle only when its state flips, so the action is unchecked
             // first to make the later check a real change. DEPTH is set in between so that NORMAL
             // can only come from that last check.
             action(t, "originalViewAction")->setChecked(false);
             mediator(t)->setPreviewMode(DEPTH);
             action(t, "originalViewAction")->setChecked(true);
         },
         [&](auto& t) { EXPECT_EQ(mediator(t)->previewMode(), NORMAL); }},
        {"1 original view unchecked -> mode kept",
         [&](auto& t) {
             mediator(t)->setPreviewMode(DEPTH);
             action(t, "originalViewAction")->setChecked(false);
         },
         [&](auto& t) { EXPECT_EQ(mediator(t)->previewMode(), DEPTH); }},
        {"2 bandings checked -> normal image, overlay on",
         [&](auto& t) {
             // Starts from a mode other than NORMAL, so that the expected NORMAL has to be the
             // work of the bandings action.
             mediator(t)->setPreviewMode(REFOCUSED);
             action(t, "bandingsToggleAction")->setChecked(true);
         },
         [&](auto& t) {
             EXPECT_EQ(mediator(t)->previewMode(), NORMAL);
             EXPECT_TRUE(t.template part<BandingsToolPlugin>()->isEnabled());
         }},
        {"2 bandings unchecked -> overlay off, mode kept",
         [&](auto& t) {
             // The row before left the overlay on, which makes this uncheck a real change.
             // REFOCUSED must survive it: only checking resets the mode.
             mediator(t)->setPreviewMode(REFOCUSED);
             action(t, "bandingsToggleAction")->setChecked(false);
         },
         [&](auto& t) {
             EXPECT_EQ(mediator(t)->previewMode(), REFOCUSED);
             EXPECT_FALSE(t.template part<BandingsToolPlugin>()->isEnabled());
         }},
        {"3 thumbnail hover -> file name",
         [&](auto& t) { emit thumbs(t)->mouseHoverIndexChanged(thumbs(t)->model()->index(1, 0)); },
         [&](auto& t) { EXPECT_TRUE(t.label().endsWith(" / b.png")) << t.label().toStdString(); }},
        {"3 thumbnail hover off -> no file name",
         [&](auto& t) { emit thumbs(t)->mouseHoverIndexChanged(QModelIndex()); },
         [&](auto& t) { EXPECT_FALSE(t.label().contains(".png")) << t.label().toStdString(); }},
        {"4 thumbnail selection -> count", [&](auto& t) { thumbs(t)->selectAll(); },
         [&](auto& t) { EXPECT_TRUE(t.label().endsWith("selected 3")) << t.label().toStdString(); }},
        {"4 selection cleared -> 0", [&](auto& t) { thumbs(t)->clearSelection(); },
         [&](auto& t) { EXPECT_TRUE(t.label().endsWith("selected 0")) << t.label().toStdString(); }},
        {"5 anaglyph hover -> file name",
         [&](auto& t) { emit anaglyphs(t)->mouseHoverIndexChanged(anaglyphs(t)->model()->index(2, 0)); },
         [&](auto& t) { EXPECT_TRUE(t.label().endsWith(" / c.png")) << t.label().toStdString(); }},
        {"7 anaglyph view action -> anaglyph preview",
         [&](auto& t) { action(t, "anaglyphViewAction")->trigger(); },
         [&](auto& t) { EXPECT_EQ(preview(t)->previewMode(), SECOND); }},
        {"6 single view action -> thumbnail preview",
         [&](auto& t) { action(t, "singleViewAction")->trigger(); },
         [&](auto& t) { EXPECT_EQ(preview(t)->previewMode(), FIRST); }},
        {"8 preview mode 1 -> anaglyph view checked", [&](auto& t) { preview(t)->setPreviewMode(SECOND); },
         [&](auto& t) {
             // The reverse direction of rows 7 and 6: here the preview is set and the actions must
             // follow. Row 6 left the preview at FIRST, so SECOND is a change. Both actions are
             // checked because exactly one of the pair may be on.
             EXPECT_TRUE(action(t, "anaglyphViewAction")->isChecked());
             EXPECT_FALSE(action(t, "singleViewAction")->isChecked());
         }},
        {"8 preview mode 0 -> single view checked", [&](auto& t) { preview(t)->setPreviewMode(FIRST); },
         [&](auto& t) {
             EXPECT_TRUE(action(t, "singleViewAction")->isChecked());
             EXPECT_FALSE(action(t, "anaglyphViewAction")->isChecked());
         }},
        {"9 simulation hub init -> Simulation tab",
         [&](auto& t) {
             // Leaves the Simulation tab first, so that index 1 afterwards cannot be a leftover of
             // an earlier row.
             t.template part<QTabWidget>("tabWidget")->setCurrentIndex(0);
             emit t.window.simulationMediator()->init();
         },
         [&](auto& t) {
             auto* tabs = t.template part<QTabWidget>("tabWidget");
             EXPECT_EQ(tabs->currentIndex(), 1);
             EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Simulation");
         }},
    };
    // No event processing stands between the two steps, so an effect has to be there as soon as
    // the stimulus returns. A connection changed to a queued one would fail here.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        r.stimulus(*this);
        r.expected(*this);
    }
}
} // namespace
