#pragma once

#include <QComboBox>
#include <QVariant>

// A combo box that offers every value of a named enumeration: the label as
// text and the id as item data.
namespace EnumComboBox {

template <typename T> void fill(QComboBox* box) {
    for (const T* value : T::list())
        box->addItem(value->label(), value->id());
}

// The value of the current item; null when nothing is selected.
template <typename T> const T* current(const QComboBox* box) {
    if (box->currentIndex() < 0)
        return nullptr;
    return T::map().value(box->currentData().toInt(), nullptr);
}

// Selects the item of that value's id; no such item leaves no selection.
template <typename T> void select(QComboBox* box, const T& value) {
    box->setCurrentIndex(box->findData(value.id()));
}

} // namespace EnumComboBox
