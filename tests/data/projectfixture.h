#pragma once

#include "data/projectdata.h"

#include "common/validator.h"

#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// A project whose print, views and simulation pass every validator (except
// the interlaced image file, which a test provides when it needs one).
std::shared_ptr<ProjectData> validProject();

void addViews(ProjectData& project, int count);

// Runs the validator and returns its messages.
QStringList messagesOf(Validator& validator);

// One row of a validator table: a change to a valid model and the messages
// expected afterwards, in order.
template <typename Model> struct ValidatorCase {
    const char* name;
    std::function<void(Model&)> change;
    QStringList messages;
};

using ProjectCase = ValidatorCase<ProjectData>;

// Runs each case on a fresh valid project and compares the messages that
// validate returns for it.
void expectMessages(const std::vector<ProjectCase>& cases,
                    const std::function<QStringList(const std::shared_ptr<ProjectData>&)>& validate);

// A validator whose model is taken away keeps the messages of its last run;
// one that never had a model is valid.
template <typename V, typename Model>
void expectKeepsMessagesWithoutModel(const std::shared_ptr<Model>& invalidModel) {
    V validator;
    EXPECT_EQ(messagesOf(validator), QStringList());
    validator.setModel(invalidModel);
    const QStringList messages = messagesOf(validator);
    EXPECT_FALSE(messages.isEmpty());
    validator.setModel(nullptr);
    EXPECT_EQ(messagesOf(validator), messages);
}

// Sets the default locale for the lifetime of the guard.
class DefaultLocale final {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale m_previous;
};
