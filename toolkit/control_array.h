#pragma once
// Controls sharing one name and an index; the handlers of an array receive
// the element's index first.

#include <functional>
#include <vector>

#include "toolkit/controls.h"
#include "toolkit/runtime.h"

namespace tk {

template <class T>
class ControlArray {
  public:
    // Puts element index in place; the array grows as needed.
    void set(int index, T& control) {
        if (index < 0) throw RuntimeError("Control array element does not exist");
        if (std::size_t(index) >= items_.size()) items_.resize(std::size_t(index) + 1, nullptr);
        items_[std::size_t(index)] = &control;
    }

    // The element; an index without one is a run-time error.
    T& operator[](int index) const {
        if (index < 0 || std::size_t(index) >= items_.size() || !items_[std::size_t(index)]) {
            throw RuntimeError("Control array element does not exist");
        }
        return *items_[std::size_t(index)];
    }

    int size() const { return int(items_.size()); }
    void clear() { items_.clear(); }

    // Handler(index) for every element present now.
    void onClick(std::function<void(int)> handler) {
        forEach([&](int i, T& c) { c.onClick([handler, i] { handler(i); }); });
    }

    // Handler(index, event) for every element present now.
    void onMouseDown(std::function<void(int, const MouseEvent&)> handler) {
        forEach([&](int i, T& c) {
            c.onMouseDown([handler, i](const MouseEvent& e) { handler(i, e); });
        });
    }

  private:
    template <class F>
    void forEach(F f) {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i]) f(int(i), *items_[i]);
        }
    }

    std::vector<T*> items_;
};

}  // namespace tk
