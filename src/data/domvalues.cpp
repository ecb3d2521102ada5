/*
 * Writes and reads the values of the project file as child elements holding text. The switch and
 * count writers turn their value into text and share one append path.
 */
#include "data/domvalues.h"

void DomValues::appendText(QDomDocument& document, QDomElement& parent, const QString& tag,
                           const QString& text) {
    QDomElement element = document.createElement(tag);
    element.appendChild(document.createTextNode(text));
    parent.appendChild(element);
}

void DomValues::appendSwitch(QDomDocument& document, QDomElement& parent, const QString& tag, bool value) {
    appendText(document, parent, tag, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void DomValues::appendCount(QDomDocument& document, QDomElement& parent, const QString& tag, int value) {
    appendText(document, parent, tag, QString::number(value));
}

// An element that is present but empty yields an empty text, not nothing, so a reader still calls
// its setter.
std::optional<QString> DomValues::text(const QDomElement& parent, const QString& tag) {
    const QDomElement element = parent.firstChildElement(tag);
    if (element.isNull())
        return std::nullopt;
    return element.text();
}

// " 12 " gives 12, while "1.5", an empty text or "3000000000", which overflows int, gives 0.
int DomValues::toCount(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

bool DomValues::toSwitch(const QString& text) { return text == QLatin1String("true"); }
