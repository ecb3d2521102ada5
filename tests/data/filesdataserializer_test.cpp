/*
 * Tests how a list of views is read from XML and written back. Stored paths are relative to the
 * folder of the project file, /work here, and are joined to it on reading. The reading test turns
 * records into plain comparable values, while the writing test compares the XML text itself.
 */
#include "qtprinters.h"

#include "data/filesdata.h"
#include "data/filesdataserializer.h"

#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct View {
    QString path;
    QString name;
    bool enabled;
    bool operator==(const View&) const = default;
};

// GoogleTest finds this function through the namespace of View, so the two must stay together. A
// failure then shows text such as /work/a.png (a.png, on).
void PrintTo(const View& view, std::ostream* out) {
    *out << view.path.toStdString() << " (" << view.name.toStdString() << (view.enabled ? ", on)" : ", off)");
}

std::vector<View> readFiles(const QString& inner) {
    QDomDocument document;
    // ASSERT macros work only in functions returning void, so malformed XML is recorded as a
    // failure here and the function carries on.
    EXPECT_TRUE(document.setContent("<files>" + inner + "</files>"));
    const auto files =
        FilesDataSerializer().unmarshal(document.documentElement(), QFile("/work/p.tessaloom"));
    std::vector<View> views;
    for (const auto& file : *files)
        views.push_back({file->filePath(), file->fileName(), file->isEnabled()});
    return views;
}

} // namespace

TEST(FilesDataSerializerTest, OnlyFileElementsBecomeViews) {
    struct Case {
        const char* name;
        QString inner;
        std::vector<View> views;
    };
    // A view is on when the attribute is missing or exactly "true"; TRUE, 0 and an empty value
    // turn it off. Empty text gives an empty path, not the project folder, and ".." is joined
    // without being resolved.
    const std::vector<Case> cases = {
        {"none", "", {}},
        {"relative and absolute",
         "<file enabled=\"true\">views/1.png</file><file enabled=\"false\">/pics/2.png</file>",
         {{"/work/views/1.png", "1.png", true}, {"/pics/2.png", "2.png", false}}},
        {"enabled attribute",
         "<file>a.png</file><file enabled=\"TRUE\">b.png</file><file enabled=\"0\">c.png</file>"
         "<file enabled=\"\">d.png</file>",
         {{"/work/a.png", "a.png", true},
          {"/work/b.png", "b.png", false},
          {"/work/c.png", "c.png", false},
          {"/work/d.png", "d.png", false}}},
        {"empty text", "<file enabled=\"true\"></file>", {{"", "", true}}},
        {"comment and other elements skipped",
         "<!-- a note --><image>x.png</image><file>a.png</file>",
         {{"/work/a.png", "a.png", true}}},
        {"duplicates kept",
         "<file>a.png</file><file>a.png</file>",
         {{"/work/a.png", "a.png", true}, {"/work/a.png", "a.png", true}}},
        {"sibling folder", "<file>../work2/1.png</file>", {{"/work/../work2/1.png", "1.png", true}}},
        // Backslashes are separators only where the platform says so.
        {"backslash", "<file>views\\1.png</file>", {{"/work/views\\1.png", "views\\1.png", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readFiles(c.inner), c.views);
    }
}

TEST(FilesDataSerializerTest, WritesOneElementPerViewInOrder) {
    FilesData files;
    // /work2 begins like /work but is a different folder, so its path must come out as
    // ../work2/a.png. The empty path stays empty, matching what reading does.
    for (const auto& [path, enabled] :
         std::vector<std::pair<QString, bool>>{{"/work/b.png", false}, {"/work2/a.png", true}, {"", true}}) {
        auto file = std::make_shared<FileData>();
        file->setFilePath(path);
        file->setEnabled(enabled);
        files.append(file);
    }
    QDomDocument document;
    document.appendChild(FilesDataSerializer().marshal(files, document, QFile("/work/p.tessaloom")));
    EXPECT_EQ(document.toString(1), "<files>\n"
                                    " <file enabled=\"false\">b.png</file>\n"
                                    " <file enabled=\"true\">../work2/a.png</file>\n"
                                    " <file enabled=\"true\"></file>\n"
                                    "</files>\n");
}
