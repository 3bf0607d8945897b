#pragma once

#include <memory>
#include <utility>

namespace ui {

// Creates a widget owned by its Qt parent (the parent is the last constructor argument).
template <typename T, typename Parent, typename... Args>
T* makeChild(Parent* parent, Args&&... args) {
    return std::make_unique<T>(std::forward<Args>(args)..., parent).release();
}

} // namespace ui
