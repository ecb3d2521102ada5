#include "tessaloom/actions/exportnames.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace ExportNames {

QStringList stems(const QStringList& fileNames) {
    QHash<QString, QSet<QString>> namesOfBase;
    for (const QString& name : fileNames)
        namesOfBase[QFileInfo(name).completeBaseName()].insert(name);

    QStringList wanted;
    for (const QString& name : fileNames) {
        const QString base = QFileInfo(name).completeBaseName();
        wanted.append(namesOfBase[base].size() > 1 ? name : base);
    }

    // A numbered stem never takes a name that another view wants for itself.
    const QSet<QString> wantedSet(wanted.cbegin(), wanted.cend());
    QSet<QString> taken;
    QStringList result;
    for (const QString& stem : wanted) {
        QString chosen = stem;
        for (int number = 2; taken.contains(chosen) || (chosen != stem && wantedSet.contains(chosen));
             ++number)
            chosen = QStringLiteral("%1-%2").arg(stem).arg(number);
        taken.insert(chosen);
        result.append(chosen);
    }
    return result;
}

} // namespace ExportNames
