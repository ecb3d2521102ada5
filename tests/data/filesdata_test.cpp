/*
 * Tests how a file record and the list holding it announce changes. A setter on a record leads to
 * dataChanged on the lists holding it, with the record's place and the changed roles; stored
 * fields also raise saveRequest, which the list passes on. Roles changed while a record is in no
 * list wait for its first announcement in one, so it matters whether a helper names a record
 * before or after it joins. Spies count just what is emitted after they are created, which is why
 * they follow the setup.
 */
#include "qtprinters.h"
#include "signalrecorder.h"

#include "data/filesdata.h"
#include "data/imagedata.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Roles = QList<FileData::Role>;

// The name is set while the record is in no list, so FileNameRole stays queued and shows up in the
// record's first dataChanged. A test that compares exact roles has to expect it there or use
// fill() instead.
std::shared_ptr<FileData> record(const QString& name) {
    auto file = std::make_shared<FileData>();
    file->setFileName(name);
    return file;
}

// Appends records named after the given names, named once they are in the
// list so that nothing stays queued for their first announcement.
void fill(FilesData& files, const QStringList& names) {
    for (const QString& name : names) {
        files.append(std::make_shared<FileData>());
        // The record just appended is the last one, at size() - 1. With two names the calls reach
        // place 0, then place 1.
        files.item(static_cast<int>(files.size() - 1))->setFileName(name);
    }
}

// Keeps list order, so one comparison checks both which records are present and where they sit.
QStringList namesOf(const FilesData& files) {
    QStringList names;
    for (const auto& file : files)
        names.append(file->fileName());
    return names;
}

// Arguments of every dataChanged, as (place, roles).
QList<std::pair<qsizetype, Roles>> changes(const QSignalSpy& spy) {
    // Each spy entry is one emission, with its arguments as QVariants in signal order. value<T>()
    // yields a default value when the type cannot be converted, so both types here must follow the
    // signature of dataChanged.
    QList<std::pair<qsizetype, Roles>> result;
    for (const QList<QVariant>& arguments : spy)
        result.append({arguments.at(0).value<qsizetype>(), arguments.at(1).value<Roles>()});
    return result;
}

} // namespace

TEST(FileDataTest, IdsStayUniqueAndCopiesTakeTheNextOne) {
    const FileData first;
    const FileData second;
    // Only a lower bound, since other tests in the same process may have built records before. The
    // next check needs consecutive ids, so no other FileData may be created between first and
    // second.
    EXPECT_GE(first.id(), 1);
    EXPECT_EQ(second.id(), first.id() + 1);

    FileData original;
    original.setFileName("a.png");
    original.setFilePath("/views/a.png");
    original.setEnabled(false);
    original.setThumbnail("thumb");
    original.setBokehImage("focus");
    original.setDepthThumbnailGenerated(true);
    // The copy takes over the fields set above but gets a fresh id: if original has 3, copy has 4.
    const FileData copy(original);
    EXPECT_EQ(copy.id(), original.id() + 1);
    // The fields read below are equal in both records, yet they compare unequal, so equal content
    // alone does not make two records equal.
    EXPECT_FALSE(copy == original);
    EXPECT_EQ(copy.fileName(), "a.png");
    EXPECT_EQ(copy.filePath(), "/views/a.png");
    EXPECT_FALSE(copy.isEnabled());
    EXPECT_EQ(copy.thumbnail(), "thumb");
    EXPECT_EQ(copy.refocusedImage(), "focus");
    EXPECT_TRUE(copy.isDepthThumbnailGenerated());

    FileData target;
    const int targetId = target.id();
    QSignalSpy spy(&target, &FileData::saveRequest);
    // Unlike copy construction, assignment goes to a record that already has an id, and it keeps
    // that id. The fields arrive without a save request, although calling setFilePath() with a new
    // path would raise one.
    target = original;
    EXPECT_EQ(target.id(), targetId);
    EXPECT_EQ(target.filePath(), "/views/a.png");
    EXPECT_EQ(spy.count(), 0);
}

// Stored fields raise a save request before their role; generated images only
// announce their role, even when the bytes are the same.
TEST(FileDataTest, SettersAnnounceTheirRoles) {
    // The setter runs on an enabled record named a.png with no roles queued. Empty roles stand for
    // no dataChanged at all, not for one with an empty role list.
    struct Case {
        const char* name;
        std::function<void(FileData&)> set;
        Roles roles;
        int saveRequests;
    };
    // The two "same" cases repeat what the record already holds, a.png and enabled, so neither
    // signal may follow. The thumbnail case sets an empty value on a record that never had a
    // thumbnail and still expects its role.
    const std::vector<Case> cases = {
        {"name", [](FileData& f) { f.setFileName("b.png"); }, {FileData::FileNameRole}, 1},
        {"same name", [](FileData& f) { f.setFileName("a.png"); }, {}, 0},
        {"path", [](FileData& f) { f.setFilePath("/b.png"); }, {FileData::FilePathRole}, 1},
        {"enabled", [](FileData& f) { f.setEnabled(false); }, {FileData::EnabledRole}, 1},
        {"same enabled", [](FileData& f) { f.setEnabled(true); }, {}, 0},
        {"thumbnail", [](FileData& f) { f.setThumbnail({}); }, {FileData::ThumbnailRole}, 0},
        {"image", [](FileData& f) { f.setImage("x"); }, {FileData::ImageRole}, 0},
        {"depth thumbnail", [](FileData& f) { f.setDepthThumbnail("x"); }, {FileData::DepthThumbnailRole}, 0},
        {"depth image", [](FileData& f) { f.setDepthImage("x"); }, {FileData::DepthImageRole}, 0},
        {"refocused thumbnail",
         [](FileData& f) { f.setBokehThumbnail("x"); },
         {FileData::RefocusedThumbnailRole},
         0},
        {"refocused image", [](FileData& f) { f.setBokehImage("x"); }, {FileData::RefocusedImageRole}, 0},
        {"flags",
         [](FileData& f) {
             // These flags have no role and ask for no saving, so both calls together must leave
             // the two spies empty.
             f.setThumbnailGenerated(true);
             f.setBokehImageGenerated(true);
         },
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case keeps changed values and leftover roles from reaching the next
        // one.
        FilesData files;
        fill(files, {"a.png"});
        QStringList order;
        // Both signals write into one list, because two separate spies could count them but not
        // tell which came first.
        QObject::connect(files.item(0).get(), &FileData::saveRequest, &files, [&] { order.append("save"); });
        QObject::connect(&files, &FilesData::dataChanged, &files, [&] { order.append("data"); });
        QSignalSpy changed(&files, &FilesData::dataChanged);
        QSignalSpy saves(&files, &FilesData::saveRequest);

        c.set(*files.item(0));

        EXPECT_EQ(saves.count(), c.saveRequests);
        if (c.roles.isEmpty()) {
            EXPECT_EQ(changed.count(), 0);
        } else {
            ASSERT_EQ(changed.count(), 1);
            EXPECT_EQ(changes(changed).front(), std::make_pair(qsizetype{0}, c.roles));
            // With one save and one change, "data" in last place means the save came first. Cases
            // without a save request have "data" as their only entry.
            EXPECT_EQ(order.last(), "data");
        }
    }
}

TEST(FileDataTest, BracketAnnouncesEachRoleOnceWithoutSaveRequest) {
    FilesData files;
    fill(files, {"a.png", "b.png"});
    // The bracket is opened and closed through a const reference, so beginDataChange() and
    // endDataChange() must remain const methods.
    const FileData& second = *files.item(1);
    QSignalSpy changed(&files, &FilesData::dataChanged);
    QSignalSpy saves(&files, &FilesData::saveRequest);

    second.beginDataChange();
    // Roles are collected in the order they are first set. ThumbnailRole is set twice but kept
    // once, at its first place, and the generated flag adds nothing. No stored field is touched,
    // hence no save request.
    files.item(1)->setThumbnail("t");
    files.item(1)->setImage("i");
    files.item(1)->setThumbnail("t2");
    files.item(1)->setBokehThumbnail("t");
    files.item(1)->setBokehImage("i");
    files.item(1)->setThumbnailGenerated(true);
    EXPECT_EQ(changed.count(), 0);
    second.endDataChange();

    // A bracket with nothing inside still announces, with an empty role list. That is the second
    // expected entry, {1, {}}, and it also shows that the first bracket left no roles behind.
    second.beginDataChange();
    second.endDataChange();

    EXPECT_EQ(changes(changed), (QList<std::pair<qsizetype, Roles>>{
                                    {1,
                                     {FileData::ThumbnailRole, FileData::ImageRole,
                                      FileData::RefocusedThumbnailRole, FileData::RefocusedImageRole}},
                                    {1, {}}}));
    EXPECT_EQ(saves.count(), 0);
}

// Roles set before the record joins a list go out with its first announcement there.
TEST(FileDataTest, RolesQueuedBeforeJoiningGoOutWithTheFirstAnnouncement) {
    auto file = std::make_shared<FileData>();
    file->setFileName("a.png");
    file->setFilePath("/a.png");
    FilesData files;
    // Joining the list does not use up the two queued roles: they still arrive later, ahead of
    // ThumbnailRole, in the order they were set.
    files.append(file);
    QSignalSpy changed(&files, &FilesData::dataChanged);
    file->beginDataChange();
    file->setThumbnail("t");
    file->endDataChange();
    EXPECT_EQ(changes(changed),
              (QList<std::pair<qsizetype, Roles>>{
                  {0, {FileData::FileNameRole, FileData::FilePathRole, FileData::ThumbnailRole}}}));
}

// A duplicate sits right after its original and has an id of its own, so a
// change of the duplicate is reported at its own place.
TEST(FileDataTest, DuplicateIsReportedAtItsOwnPlace) {
    FilesData files;
    fill(files, {"a.png"});
    // The source has a name, but the duplicate's first change carries EnabledRole alone, so
    // copying fields queues no roles.
    files.insert(1, std::make_shared<FileData>(*files.item(0)));
    QSignalSpy changed(&files, &FilesData::dataChanged);
    files.item(1)->setEnabled(false);
    EXPECT_EQ(changes(changed), (QList<std::pair<qsizetype, Roles>>{{1, {FileData::EnabledRole}}}));
    // The count of one shows that the original kept its own enabled flag.
    EXPECT_EQ(files.getTotalDisabledImages(), 1);
}

// A record shown in a dialog's own list keeps announcing to the project's list,
// also after the dialog's list is gone.
TEST(FileDataTest, RecordInTwoListsAnnouncesToBoth) {
    FilesData project;
    project.append(record("a.png"));
    QSignalSpy projectChanged(&project, &FilesData::dataChanged);
    {
        FilesData dialog;
        // Both lists share one record through the shared pointer, so a single setter call must
        // reach each list exactly once.
        dialog.append(project.item(0));
        QSignalSpy dialogChanged(&dialog, &FilesData::dataChanged);
        project.item(0)->setEnabled(false);
        EXPECT_EQ(dialogChanged.count(), 1);
        EXPECT_EQ(projectChanged.count(), 1);
    }
    // The dialog's list is destroyed by now. Its link must be gone while the project's link still
    // works, taking that count from 1 to 2.
    project.item(0)->setEnabled(true);
    EXPECT_EQ(projectChanged.count(), 2);
}

// A list that held a record twice must not stay linked to it once destroyed.
TEST(FileDataTest, RecordHeldTwiceForgetsTheDestroyedList) {
    const auto file = record("a.png");
    {
        FilesData dialog;
        // Two entries for the same record, so the destruction of the list has to undo both.
        dialog.append(file);
        dialog.append(file);
    }
    // The record is in no list now, so ThumbnailRole has to wait. A link left behind would make
    // this call reach a destroyed list. The role turning up in the final announcement shows that
    // it was still queued.
    file->setThumbnail("t");
    FilesData project;
    project.append(file);
    QSignalSpy changed(&project, &FilesData::dataChanged);
    file->setEnabled(false);
    EXPECT_EQ(changes(changed),
              (QList<std::pair<qsizetype, Roles>>{
                  {0, {FileData::FileNameRole, FileData::ThumbnailRole, FileData::EnabledRole}}}));
}

TEST(FilesDataTest, ListOperationsAnnounceAroundTheChange) {
    // The change runs on as many records as size says, named a, b, c by place. events is the exact
    // signal sequence with its places, names the order of the list afterwards.
    struct Case {
        const char* name;
        int size;
        std::function<void(FilesData&)> change;
        QStringList events;
        QStringList names;
    };
    const auto extra = [] { return record("x"); };
    // Begin signals for inserting and removing carry the first and last place, both included:
    // clearing three records gives (0,2). In a move the second number is the final place, so 0 to
    // 2 turns a b c into b c a. Moving in place and reversing an empty list still announce and ask
    // for saving, while clearing an empty list raises nothing.
    const std::vector<Case> cases = {
        {"append to empty",
         0,
         [&](FilesData& f) { f.append(extra()); },
         {"beginInsert(0,0)", "endInsert", "saveRequest"},
         {"x"}},
        {"append",
         2,
         [&](FilesData& f) { f.append(extra()); },
         {"beginInsert(2,2)", "endInsert", "saveRequest"},
         {"a", "b", "x"}},
        {"insert",
         2,
         [&](FilesData& f) { f.insert(1, extra()); },
         {"beginInsert(1,1)", "endInsert", "saveRequest"},
         {"a", "x", "b"}},
        {"remove",
         3,
         [](FilesData& f) { f.remove(1); },
         {"beginRemove(1,1)", "endRemove", "saveRequest"},
         {"a", "c"}},
        {"clear", 3, [](FilesData& f) { f.clear(); }, {"beginRemove(0,2)", "endRemove", "saveRequest"}, {}},
        {"clear empty", 0, [](FilesData& f) { f.clear(); }, {}, {}},
        {"move last to front",
         3,
         [](FilesData& f) { f.moveAfter(2, 0); },
         {"beginMove(2,0)", "endMove", "saveRequest"},
         {"c", "a", "b"}},
        {"move front to last",
         3,
         [](FilesData& f) { f.moveAfter(0, 2); },
         {"beginMove(0,2)", "endMove", "saveRequest"},
         {"b", "c", "a"}},
        {"move in place",
         3,
         [](FilesData& f) { f.moveAfter(1, 1); },
         {"beginMove(1,1)", "endMove", "saveRequest"},
         {"a", "b", "c"}},
        {"reverse", 3, [](FilesData& f) { f.reverse(); }, {"layoutChanged", "saveRequest"}, {"c", "b", "a"}},
        {"reverse empty", 0, [](FilesData& f) { f.reverse(); }, {"layoutChanged", "saveRequest"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilesData files;
        // The handlers are connected after this loop, so these appends do not appear in the log.
        for (int i = 0; i < c.size; ++i)
            files.append(record(QString(QChar('a' + i))));
        QStringList events;
        // The returned handler keeps its own copy of name, because the argument is a temporary
        // that is gone when the signal fires. events is shared by reference so that all handlers
        // write to one sequence.
        const auto log = [&](const QString& name) { return [&events, name] { events.append(name); }; };
        // The begin signals need handlers of their own because their places are part of the
        // expected text.
        QObject::connect(&files, &FilesData::beginInsert, &files, [&](qsizetype a, qsizetype b) {
            events.append(QString("beginInsert(%1,%2)").arg(a).arg(b));
        });
        QObject::connect(&files, &FilesData::beginRemove, &files, [&](qsizetype a, qsizetype b) {
            events.append(QString("beginRemove(%1,%2)").arg(a).arg(b));
        });
        QObject::connect(&files, &FilesData::beginMove, &files, [&](qsizetype a, qsizetype b) {
            events.append(QString("beginMove(%1,%2)").arg(a).arg(b));
        });
        QObject::connect(&files, &FilesData::endInsert, &files, log("endInsert"));
        QObject::connect(&files, &FilesData::endRemove, &files, log("endRemove"));
        QObject::connect(&files, &FilesData::endMove, &files, log("endMove"));
        QObject::connect(&files, &FilesData::layoutChanged, &files, log("layoutChanged"));
        QObject::connect(&files, &FilesData::saveRequest, &files, log("saveRequest"));

        c.change(files);

        EXPECT_EQ(events, c.events);
        EXPECT_EQ(namesOf(files), c.names);
    }
}

// A record that left the list is silent towards it; one still in it relays
// its save request once.
TEST(FilesDataTest, RemovedRecordsFallSilent) {
    ImageData image;
    // The list is reached through an ImageData, so the save count covers the whole way from record
    // through list to image.
    FilesData& files = *image.files();
    fill(files, {"a", "b", "c"});
    // All three are fetched before remove(1), which moves c from place 2 to 1. The shared pointers
    // keep the records alive once they have left the list.
    const auto removed = files.item(1);
    const auto kept = files.item(0);
    const auto cleared = files.item(2);
    files.remove(1);
    // The spies start after remove(), which raises a save request of its own.
    QSignalSpy changed(&files, &FilesData::dataChanged);
    QSignalSpy saves(&image, &ImageData::saveRequest);

    removed->setEnabled(false);
    removed->setThumbnail("t");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(saves.count(), 0);

    kept->setEnabled(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(saves.count(), 1);

    // Clearing accounts for the second save request by itself. If c were still linked, renaming it
    // would add a third one and another dataChanged.
    files.clear();
    cleared->setFileName("z");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(saves.count(), 2);
}

TEST(FilesDataTest, CountsDisabledRecords) {
    FilesData files;
    for (int i = 0; i < 5; ++i)
        files.append(record(QString::number(i)));
    files.item(1)->setEnabled(false);
    files.item(3)->setEnabled(false);
    EXPECT_EQ(files.getTotalDisabledImages(), 2);
    // Disabling is not removing: the two disabled records still count towards the size.
    EXPECT_EQ(files.size(), 5);
}
