/*
 * Builds a project with valid values and drives validators over changed copies of it.
 * expectMessages makes the project, applies the row's change and hands it to the caller's
 * function, which typically builds a validator and returns messagesOf for it.
 */
#include "projectfixture.h"

std::shared_ptr<ProjectData> validProject() {
    auto project = std::make_shared<ProjectData>();
    PrintData& print = *project->print();
    print.setOpticalPitch("40");
    print.setHorizontalResolution("720");
    print.setVerticalResolution("720");
    print.setWidth("10");
    print.setHeight("8");
    SimulationData& simulation = *project->simulation();
    simulation.setInterlacingDistance("80");
    simulation.setAngleOfView("30");
    addViews(*project, 2);
    return project;
}

void addViews(ProjectData& project, int count) {
    FilesData& files = *project.print()->image()->files();
    for (int i = 0; i < count; ++i) {
        auto file = std::make_shared<FileData>();
        // The number comes from the list's size before the append, so repeated calls continue the
        // sequence: two views on an empty list give 0.png and 1.png, and a further call starts at
        // 2.png.
        file->setFilePath(QString("/views/%1.png").arg(files.size()));
        files.append(file);
    }
}

QStringList messagesOf(Validator& validator) {
    validator.validate();
    const QStringList messages = validator.getErrors().messages;
    // Checked on each run, so a validator whose flag and messages disagree fails in whichever test
    // uses it.
    EXPECT_EQ(validator.isValid(), messages.isEmpty());
    return messages;
}

void expectMessages(const std::vector<ProjectCase>& cases,
                    const std::function<QStringList(const std::shared_ptr<ProjectData>&)>& validate) {
    for (const ProjectCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto project = validProject();
        c.change(*project);
        EXPECT_EQ(validate(project), c.messages);
    }
}
