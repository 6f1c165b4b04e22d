// A vector of at most Capacity elements held in the object itself: no allocation ever, the
// element count kept with the elements, and a full vector reported by PushBack rather than
// overrun. Elements keep their order; erasing moves the later ones forward.
#pragma once

#include <cstddef>

template <class T, std::size_t Capacity>
class FixedVector {
  public:
    static_assert(Capacity > 0, "a fixed vector holds at least one element");
    static constexpr std::size_t kCapacity = Capacity;

    std::size_t Size() const { return count; }
    bool Empty() const { return count == 0; }
    bool Full() const { return count == Capacity; }

    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }

    // The element at index, or null past the end.
    T* At(std::size_t index) { return index < count ? &items[index] : nullptr; }
    const T* At(std::size_t index) const { return index < count ? &items[index] : nullptr; }

    // Appends value; false (and nothing changed) when the vector is full.
    bool PushBack(const T& value) {
        if (count >= Capacity) return false;
        items[count++] = value;
        return true;
    }

    // Removes the element at index, keeping the order of the rest; false past the end.
    bool EraseAt(std::size_t index) {
        if (index >= count) return false;
        for (std::size_t i = index + 1; i < count; ++i) items[i - 1] = items[i];
        --count;
        items[count] = T{};
        return true;
    }

    // Removes every element for which drop(element) is true, keeping the order of the rest.
    template <class Predicate>
    void EraseIf(Predicate drop) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!drop(items[i])) items[kept++] = items[i];
        }
        for (std::size_t i = kept; i < count; ++i) items[i] = T{};
        count = kept;
    }

    // The index of the first element equal to value, or -1.
    int IndexOf(const T& value) const {
        for (std::size_t i = 0; i < count; ++i) {
            if (items[i] == value) return static_cast<int>(i);
        }
        return -1;
    }

    void Clear() {
        for (std::size_t i = 0; i < count; ++i) items[i] = T{};
        count = 0;
    }

  private:
    T items[Capacity] = {};
    std::size_t count = 0;
};
