#include "tessaloom/gui/dialogs/quiltviewmodel.h"
#include "tessaloom/gui/dialogs/quiltviewmodelvalidator.h"

#include "tessaloom/gui/dialogs/viewfiles.h"

#include "common/imageutils.h"
#include "data/projectdata.h"
#include "support/qtprinters.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Resources of a static library are registered by name, outside any namespace.
static void registerPlaceholder() { Q_INIT_RESOURCE(commonresources); }

namespace {

QStringList messagesOf(const std::shared_ptr<QuiltViewModel>& model) {
    QuiltViewModelValidator validator(model);
    validator.validate();
    EXPECT_EQ(validator.isValid(), validator.getErrors().messages.isEmpty());
    return validator.getErrors().messages;
}

} // namespace

TEST(QuiltViewModelTest, ResetProposesTheMostNearlySquareGrid) {
    struct Grid {
        int views;
        int rows;
        int cols;
    };
    const Grid grids[] = {{1, 1, 1},  {2, 2, 1},  {3, 2, 2},  {4, 2, 2},    {5, 3, 2},    {6, 3, 2},
                          {7, 3, 3},  {8, 4, 2},  {9, 3, 3},  {10, 5, 2},   {11, 4, 3},   {12, 4, 3},
                          {13, 4, 4}, {14, 7, 2}, {15, 5, 3}, {16, 4, 4},   {17, 5, 4},   {22, 11, 2},
                          {23, 5, 5}, {24, 6, 4}, {48, 8, 6}, {97, 10, 10}, {101, 11, 10}};
    const ViewFiles views;
    for (const Grid& g : grids) {
        QuiltViewModel model(std::make_shared<QuiltData>(), views.list(g.views));
        model.reset();
        EXPECT_EQ(model.rows(), g.rows) << g.views;
        EXPECT_EQ(model.cols(), g.cols) << g.views;
        EXPECT_EQ(model.files().size(), g.views);
    }
}

TEST(QuiltViewModelTest, DisabledViewsStayOutButTheFirstStillGivesTheBlockSize) {
    const ViewFiles views;
    auto files = std::make_shared<FilesData>();
    files->append(ViewFiles::record(views.picture("first.png", QSize(300, 200)), false));
    files->append(ViewFiles::record(views.picture("second.png", QSize(100, 100))));
    files->append(ViewFiles::record(views.picture("third.png", QSize(100, 100))));
    QuiltViewModel model(std::make_shared<QuiltData>(), files);
    model.reset();
    EXPECT_EQ(model.files(), (QList<QString>{views.path("second.png"), views.path("third.png")}));
    EXPECT_EQ(model.blockWidth(), "300");
    EXPECT_EQ(model.blockHeight(), "200");

    QuiltViewModel allDisabled(std::make_shared<QuiltData>(), views.list(3, QSize(800, 600), 3));
    allDisabled.reset();
    EXPECT_TRUE(allDisabled.files().isEmpty());
    EXPECT_EQ(allDisabled.rows(), 1);
    EXPECT_EQ(allDisabled.cols(), 0);
    EXPECT_EQ(allDisabled.blockWidth(), "800");
    EXPECT_EQ(messagesOf(std::make_shared<QuiltViewModel>(std::make_shared<QuiltData>(),
                                                          views.list(3, QSize(800, 600), 3)))
                  .size(),
              3)
        << "without reset: both block texts empty and no files";
}

TEST(QuiltViewModelTest, TheBlockFitsTheFirstViewInto1200AndUnreadableViewsGiveThePlaceholder) {
    registerPlaceholder();
    const ViewFiles views;
    QFile broken(views.path("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    const QSize placeholder =
        ImageUtils::loadImage(views.path("missing.png"), 1200, Qt::KeepAspectRatio).size();
    ASSERT_FALSE(placeholder.isEmpty());

    struct Block {
        QString path;
        QString width;
        QString height;
    };
    const Block blocks[] = {
        {views.picture("large.png", QSize(4000, 3000)), "1200", "900"},
        {views.picture("tall.png", QSize(1000, 2400)), "500", "1200"},
        {views.picture("small.png", QSize(800, 600)), "800", "600"},
        {views.picture("edge.png", QSize(1200, 10)), "1200", "10"},
        {views.path("broken.png"), QString::number(placeholder.width()),
         QString::number(placeholder.height())},
        {views.path("missing.png"), QString::number(placeholder.width()),
         QString::number(placeholder.height())},
    };
    for (const Block& b : blocks) {
        auto files = std::make_shared<FilesData>();
        files->append(ViewFiles::record(b.path));
        QuiltViewModel model(std::make_shared<QuiltData>(), files);
        model.reset();
        EXPECT_EQ(model.blockWidth(), b.width) << b.path.toStdString();
        EXPECT_EQ(model.blockHeight(), b.height) << b.path.toStdString();
    }
}

TEST(QuiltViewModelTest, ResetIsSilentAndLeavesAnEmptyCandidateListAlone) {
    const ViewFiles views;
    auto model =
        std::make_shared<QuiltViewModel>(std::make_shared<QuiltData>(), std::make_shared<FilesData>());
    QSignalSpy rows(model.get(), &QuiltViewModel::rowsChanged);
    model->reset();
    EXPECT_EQ(model->rows(), 1);
    EXPECT_EQ(model->cols(), 1);
    EXPECT_TRUE(model->blockWidth().isEmpty());
    EXPECT_EQ(messagesOf(model), (QStringList{"Block width is mandatory.", "Block height is mandatory.",
                                              "No images selected for the quilt."}));

    QuiltViewModel filled(std::make_shared<QuiltData>(), views.list(6));
    QSignalSpy filledRows(&filled, &QuiltViewModel::rowsChanged);
    QSignalSpy filledCols(&filled, &QuiltViewModel::colsChanged);
    filled.reset();
    EXPECT_EQ(filled.rows(), 3);
    EXPECT_EQ(filledRows.count() + filledCols.count(), 0);
    filled.setRows(3);
    EXPECT_EQ(filledRows.count(), 0) << "unchanged";
    filled.setRows(4);
    EXPECT_EQ(filledRows.count(), 1);
}

TEST(QuiltViewModelTest, TheLayoutLivesInTheProject) {
    ProjectData project;
    QuiltViewModel model(project.quilt(), std::make_shared<FilesData>());
    QSignalSpy relayed(&model, &QuiltViewModel::layoutChanged);
    EXPECT_EQ(model.layout(), QuiltLayout::BOTTOM_UP);
    model.setLayout(QuiltLayout::TOP_DOWN);
    EXPECT_EQ(relayed.count(), 1);
    EXPECT_EQ(project.quilt()->layout(), QuiltLayout::TOP_DOWN);
    EXPECT_FALSE(project.saved());
    project.setSaved(true);
    model.setLayout(QuiltLayout::TOP_DOWN);
    EXPECT_EQ(relayed.count(), 1);
    EXPECT_TRUE(project.saved());
}

// The action builds the candidates from the project's own records: a record
// then sits in two lists, and dropping the dialog's list must not cut it off
// from the project's.
TEST(QuiltViewModelTest, CandidatesLeaveTheProjectsListLinksIntact) {
    const ViewFiles views;
    const std::shared_ptr<FilesData> project = views.list(4);
    {
        auto candidates = std::make_shared<FilesData>();
        for (const std::shared_ptr<FileData>& file : *project)
            candidates->append(file);
        auto model = std::make_shared<QuiltViewModel>(std::make_shared<QuiltData>(), candidates);
        model->reset();
        EXPECT_EQ(model->files().size(), 4);
        EXPECT_EQ(candidates->size(), 4) << "the candidates are only read";
    }
    QSignalSpy announced(project.get(), &FilesData::dataChanged);
    project->item(2)->setEnabled(false);
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).value<qsizetype>(), 2);
}

TEST(QuiltViewModelValidatorTest, BlockSizesGridAndTotalSize) {
    struct Case {
        const char* name;
        const char* width;
        const char* height;
        int rows;
        int cols;
        QStringList messages;
    };
    const QString wide = "Total image width cannot exceed 144000 pixels.";
    const QString high = "Total image height cannot exceed 144000 pixels.";
    const QString grid = "Quilt cannot have more than 255 rows or columns.";
    const QString none = "No images selected for the quilt.";
    const Case cases[] = {
        {"smallest", "20", "20", 2, 2, {}},
        {"largest", "1200", "1200", 2, 2, {}},
        {"narrow", "19", "20", 2, 2, {"Block width must be between 20 and 1200 pixels."}},
        {"wide", "1201", "20", 2, 2, {"Block width must be between 20 and 1200 pixels."}},
        {"letter", "12a", "20", 2, 2, {"Block width is not a number."}},
        {"negative", "-20", "20", 2, 2, {"Block width is not a number."}},
        {"both", "", "5000000000", 2, 2, {"Block width is mandatory.", "Block height is not a number."}},
        {"low", "20", "19", 2, 2, {"Block height must be between 20 and 1200 pixels."}},
        {"120 columns", "1200", "20", 1, 120, {}},
        {"121 columns", "1200", "20", 1, 121, {wide}},
        {"121 rows", "20", "1200", 121, 1, {high}},
        {"both totals", "1200", "1200", 121, 121, {wide, high}},
        {"exactly 144000", "1200", "1200", 120, 120, {}},
        {"block first", "1201", "20", 1, 200, {"Block width must be between 20 and 1200 pixels."}},
        {"no columns", "800", "600", 1, 0, {none}},
        {"257 rows", "20", "20", 257, 2, {grid}},
        {"256 columns", "20", "20", 1, 256, {grid}},
        {"255 by 255", "20", "20", 255, 255, {}},
        {"grid and block", "19", "20", 257, 2, {"Block width must be between 20 and 1200 pixels.", grid}},
    };
    const ViewFiles views;
    for (const Case& c : cases) {
        auto model = std::make_shared<QuiltViewModel>(std::make_shared<QuiltData>(), views.list(1));
        model->reset();
        model->setBlockWidth(c.width);
        model->setBlockHeight(c.height);
        model->setRows(c.rows);
        model->setCols(c.cols);
        EXPECT_EQ(messagesOf(model), c.messages) << c.name;
    }

    auto emptied = std::make_shared<QuiltViewModel>(std::make_shared<QuiltData>(), views.list(2));
    emptied->reset();
    emptied->setFiles({});
    EXPECT_EQ(messagesOf(emptied), QStringList{none});

    QuiltViewModelValidator withoutModel(nullptr);
    withoutModel.validate();
    EXPECT_TRUE(withoutModel.isValid());
}
