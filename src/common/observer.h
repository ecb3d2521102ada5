#pragma once

#include <memory>

// Follows one shared model that the main window hands over. No virtual
// destructor: implementers are never deleted through this interface.
template <typename T>
class Observer {
public:
    virtual void setModel(const std::shared_ptr<T>& model) = 0;

protected:
    ~Observer() = default;
};
