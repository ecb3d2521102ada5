#include "tessaloom/gui/views/listviewtooltip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

ListViewTooltip::ListViewTooltip(QObject* parent)
    : QObject(parent) {}

ListViewTooltip::~ListViewTooltip() = default;

bool ListViewTooltip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* view = qobject_cast<QAbstractItemView*>(watched->parent());
    if (!view)
        return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view->indexAt(help->pos());
    if (!index.isValid())
        return false;
    const QString text = view->model()->data(index, Qt::ToolTipRole).toString();
    QToolTip::showText(help->globalPos(), text, view, view->visualRect(index), -1);
    return true;
}
