#include "projectfixture.h"
#include "qtprinters.h"

#include "data/focustoolvalidator.h"

// Only the objects the overlay reads must exist; no field is looked at, and a
// missing project replaces older messages.
TEST(FocusToolValidatorTest, OnlyNeedsTheObjects) {
    FocusToolValidator validator;
    EXPECT_TRUE(validator.isValid());
    EXPECT_EQ(messagesOf(validator), QStringList{"No project loaded"});
    EXPECT_EQ(messagesOf(validator), QStringList{"No project loaded"});

    validator.setModel(std::make_shared<ProjectData>());
    EXPECT_EQ(messagesOf(validator), QStringList());

    const auto project = validProject();
    project->setPrint(std::make_shared<PrintData>());
    validator.setModel(project);
    EXPECT_EQ(messagesOf(validator), QStringList());

    validator.setModel(nullptr);
    EXPECT_EQ(messagesOf(validator), QStringList{"No project loaded"});
}
