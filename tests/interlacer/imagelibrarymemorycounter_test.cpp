/*
 * Checks that pixels held in the image library's cache and shares taken by reservations add up in
 * one counter, against one limit. The first test compares that counter with the library's own
 * figures. The parameterized suite then puts the limit 10 MB above what the process holds, lets
 * one side hold memory, and tries both the window's read and a print: they must be refused with
 * exact messages, and the print must succeed again after the release. The limit outlives a single
 * test, so the fixture saves it and puts it back.
 */
#include "interlacer/imagelibrarymemorycounter.h"

#include "interlacer/canvas.h"
#include "interlacer/defaultinterlacerbuilder.h"
#include "interlacer/fileimageprovider.h"
#include "interlacer/imagelibrary.h"
#include "interlacer/viewreader.h"

#include "viewfiles.h"

#include "common/imageutils.h"
#include "viewdecoder/budgetreservation.h"
#include "viewdecoder/memorybudget.h"

#include <QTemporaryDir>

#include <Magick++.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>

namespace {

// Asks the library directly instead of going through MemoryCounter, so the test compares two
// separate routes to the same figure.
std::uint64_t libraryHeld() { return std::uint64_t(MagickLib::GetMagickResource(MagickLib::MemoryResource)); }

TEST(ImageLibraryMemoryCounterTest, TheLibrarysPixelsAndEveryReservationDrawOnOneCounter) {
    ImageLibrary::initialize();
    const std::shared_ptr<MemoryCounter> counter = MemoryBudget::counter();
    ASSERT_NE(dynamic_cast<ImageLibraryMemoryCounter*>(counter.get()), nullptr);
    EXPECT_EQ(MemoryBudget::bytes(),
              std::uint64_t(MagickLib::GetMagickResourceLimit(MagickLib::MemoryResource)));
    EXPECT_EQ(MemoryBudget::bytes(), MemoryBudget::defaultBytes());
    const std::uint64_t before = counter->held();
    EXPECT_EQ(before, libraryHeld());
    {
        const BudgetReservation share(3 << 20);
        ASSERT_TRUE(share.isGranted());
        // The reservation must appear in the library's own figure to the byte: 3 << 20 is
        // 3,145,728. A counter that only added reservations on its own side would fail here.
        EXPECT_EQ(libraryHeld(), before + (3 << 20));
        // The canvas's pixels in the library's cache, counted by the library itself.
        const Canvas canvas(500, 400, 100, 100);
        // Three 16-bit samples for each of 500 x 400 pixels come to 1,200,000 bytes. This is a
        // lower bound, since the library may count more per pixel than the samples.
        EXPECT_GE(counter->held(), before + (3 << 20) + 500 * 400 * 3 * sizeof(std::uint16_t));
    }
    EXPECT_EQ(counter->held(), before);
}

// What one side holds while the other reads, against a limit of 10 MB above
// what the process holds: either side alone fits, not both.
struct Holder {
    const char* name;
    // The void pointer hides what is held, but its deleter still knows the real type, so dropping
    // it releases a reservation, a reader or a canvas alike.
    std::function<std::shared_ptr<void>(const QString& view)> hold;
};

class OneBudgetForTheWindowAndThePrint : public testing::TestWithParam<Holder> {
protected:
    void SetUp() override {
        ImageLibrary::initialize();
        ASSERT_TRUE(m_folder.isValid());
        m_view = m_folder.filePath("view.png");
        ASSERT_TRUE(viewfiles::write(m_view, 1200, 1000, viewfiles::gradient(0)));
        m_counter = MemoryBudget::counter();
        m_limit = m_counter->limit();
        // Set relative to what is held now, so memory left over from earlier tests does not eat
        // into the 10 MB.
        m_counter->setLimit(m_counter->held() + 10'000'000);
    }
    void TearDown() override { m_counter->setLimit(m_limit); }

    // The window's full-size read, as depth and refocus read a view.
    QString windowRead() const {
        QString reason;
        const QImage image = ImageUtils::readImage(m_view, &reason);
        EXPECT_EQ(image.isNull(), !reason.isEmpty());
        return reason;
    }
    // The print of that one view.
    QString print() const {
        Canvas canvas(12, 4, 100, 100);
        DefaultInterlacerBuilder::ObjectBuilder builder;
        builder.canvas = &canvas;
        builder.window = Window<unsigned int>(0, 0, 12, 3);
        builder.files = {m_view};
        builder.cellSize = 0.05;
        const std::unique_ptr<Interlacer> interlacer = builder.build();
        const bool interlaced = interlacer->interlace();
        EXPECT_EQ(interlaced, interlacer->errorString().isEmpty());
        return interlacer->errorString();
    }
    static QString megabytes(std::uint64_t bytes) { return QString::number(double(bytes) / 1e6, 'f', 0); }

    QTemporaryDir m_folder;
    QString m_view;
    std::shared_ptr<MemoryCounter> m_counter;
    std::uint64_t m_limit = 0;
};

TEST_P(OneBudgetForTheWindowAndThePrint, WhatOneSideHoldsIsRefusedToTheOther) {
    EXPECT_EQ(windowRead(), QString()) << "alone, the window's read fits";
    EXPECT_EQ(print(), QString()) << "alone, the print fits";
    const std::uint64_t before = m_counter->held();
    {
        const std::shared_ptr<void> held = GetParam().hold(m_view);
        // With more than 4 MB held, less than 6 MB of the 10 remain, too little for the read or
        // for the print, which the messages below put at 6 and 8 MB.
        ASSERT_GT(m_counter->held(), before + 4'000'000) << GetParam().name;
        const QString limit = megabytes(MemoryBudget::bytes());
        EXPECT_EQ(windowRead(), "it declares 1200 x 1000 pixels, which need 6 MB, more than the " + limit +
                                    " MB that views may use (three quarters of this machine's memory)");
        EXPECT_EQ(print(), "Cannot read view " + m_view +
                               ": it declares 1200 x 1000 pixels, which need 8 MB, more than the " + limit +
                               " MB that views may use (three quarters of this machine's memory)");
    }
    EXPECT_EQ(m_counter->held(), before);
    EXPECT_EQ(print(), QString()) << "the share is back once released";
}

// A window's read holds its share while it decodes; the print holds its
// view while it adds it and its canvas while it lives.
const Holder holders[] = {
    {"a window read", [](const QString&) { return std::make_shared<BudgetReservation>(6'000'000); }},
    {"the print's view",
     [](const QString& view) {
         struct Read {
             explicit Read(const QString& file)
                 : provider({file}, FileImageProvider::None) {}
             FileImageProvider provider;
             // The member order matters: the reader is built on the provider above it, and the
             // view below is taken from the reader.
             ViewReader reader{provider, 0};
             std::unique_ptr<ViewReader::View> view = reader.take(0);
         };
         auto read = std::make_shared<Read>(view);
         EXPECT_TRUE(read->view->error.isEmpty()) << read->view->error.toStdString();
         return std::static_pointer_cast<void>(read);
     }},
    {"the print's canvas", [](const QString&) { return std::make_shared<Canvas>(700, 700, 100, 100); }},
};

INSTANTIATE_TEST_SUITE_P(Holders, OneBudgetForTheWindowAndThePrint, testing::ValuesIn(holders),
                         [](const testing::TestParamInfo<Holder>& info) {
                             // Test names may hold only letters, digits and underscores, so "the
                             // print's view" becomes "the_print_s_view".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
