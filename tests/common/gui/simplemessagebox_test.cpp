#include "common/gui/simplemessagebox.h"

#include "support/modalhelper.h"
#include "support/qtprinters.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Show = std::function<QMessageBox::StandardButton(
    QWidget*, const QString&, const QString&, QMessageBox::StandardButtons, QMessageBox::StandardButton)>;

int fortyX(const QWidget& widget) {
    return QFontMetrics(widget.font()).horizontalAdvance(QString(40, QLatin1Char('X')));
}

} // namespace

TEST(SimpleMessageBoxTest, EachKindShowsItsIconTitleTextAndButtonsAndReturnsThePressedOne) {
    const struct {
        const char* kind;
        Show show;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QString press;
        QMessageBox::StandardButton expected;
    } cases[] = {
        {"question", &SimpleMessageBox::question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::No, "Yes", QMessageBox::Yes},
        {"question, No", &SimpleMessageBox::question, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No, QMessageBox::No, "No", QMessageBox::No},
        {"critical", &SimpleMessageBox::critical, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok,
         "OK", QMessageBox::Ok},
        {"warning", &SimpleMessageBox::warning, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Ok, "Cancel", QMessageBox::Cancel},
        {"information", &SimpleMessageBox::information, QMessageBox::Information, QMessageBox::Ok,
         QMessageBox::Ok, "OK", QMessageBox::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        ModalHelper modal;
        modal.answer([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            defaultButton = box->standardButton(box->defaultButton());
            ModalHelper::clickButton(box, c.press);
        });
        EXPECT_EQ(c.show(nullptr, "Tessaloom", "Replace the file?", c.buttons, c.defaultButton), c.expected);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(defaultButton, c.defaultButton);
        EXPECT_EQ(modal.seen(0).title, "Tessaloom");
        EXPECT_EQ(modal.seen(0).text, "Replace the file?");
    }
}

TEST(SimpleMessageBoxTest, AOneWordBoxIsAtLeastFortyXWide) {
    int width = 0;
    int narrowest = 0;
    ModalHelper modal;
    modal.answer([&](QWidget* box) {
        width = box->width();
        narrowest = fortyX(*box);
        ModalHelper::clickButton(box, "OK");
    });
    SimpleMessageBox::information(nullptr, "Done", "Done", QMessageBox::Ok, QMessageBox::Ok);
    EXPECT_GE(width, narrowest);

    // A plain box with the same word is narrower: the spacer is what makes the difference.
    QMessageBox plain(QMessageBox::Information, "Done", "Done", QMessageBox::Ok);
    plain.show();
    EXPECT_LT(plain.width(), fortyX(plain));
}

TEST(SimpleMessageBoxTest, EscapeOnAQuestionAnswersNo) {
    ModalHelper modal;
    modal.answer([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(SimpleMessageBox::question(nullptr, "Confirm Save", "Replace?",
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
              QMessageBox::No);
}
