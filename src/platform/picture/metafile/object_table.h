#pragma once
// The object table of a metafile's playback: the pens, brushes, fonts, palettes and
// regions that its records create, by index. A file declares how many slots it may use
// (up to 65,535) but most use a handful, so the table holds only the objects that exist;
// a WMF object takes the lowest free slot, found in constant time through two levels of
// bit masks over the declared slots.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace picture::detail {

template <class Object>
class ObjectTable {
public:
    explicit ObjectTable(size_t declaredSlots) : slots_(std::min<size_t>(declaredSlots, kMostSlots)) {}

    size_t slots() const { return slots_; }
    size_t used() const { return objects_.size(); }

    // False when the index lies beyond the declared slots.
    bool put(size_t index, Object object) {
        if (index >= slots_) return false;
        objects_.insert_or_assign(uint32_t(index), std::move(object));
        mark(index, true);
        return true;
    }
    // The lowest free slot; false when every declared slot is taken.
    bool addToFreeSlot(Object object, size_t* index = nullptr) {
        const size_t free = lowestFree();
        if (free >= slots_) return false;
        if (index) *index = free;
        return put(free, std::move(object));
    }
    // Nullptr for an empty slot.
    const Object* find(size_t index) const {
        const auto it = objects_.find(uint32_t(index));
        return it == objects_.end() ? nullptr : &it->second;
    }
    void erase(size_t index) {
        if (objects_.erase(uint32_t(index))) mark(index, false);
    }

private:
    static constexpr size_t kMostSlots = 65536;
    static constexpr size_t kWords = kMostSlots / 64;

    void mark(size_t index, bool taken) {
        if (taken) {
            full_[index / 64] |= uint64_t{1} << (index % 64);
            if (full_[index / 64] == ~uint64_t{0}) fullWords_[index / 4096] |= uint64_t{1} << (index / 64 % 64);
        } else {
            full_[index / 64] &= ~(uint64_t{1} << (index % 64));
            fullWords_[index / 4096] &= ~(uint64_t{1} << (index / 64 % 64));
        }
    }
    size_t lowestFree() const {
        for (size_t top = 0; top < fullWords_.size(); ++top) {
            if (fullWords_[top] == ~uint64_t{0}) continue;
            const size_t word = top * 64 + size_t(__builtin_ctzll(~fullWords_[top]));
            return word * 64 + size_t(__builtin_ctzll(~full_[word]));
        }
        return kMostSlots;
    }

    size_t slots_;
    std::unordered_map<uint32_t, Object> objects_;
    std::array<uint64_t, kWords> full_{};        // a bit per slot: taken
    std::array<uint64_t, kWords / 64> fullWords_{};  // a bit per word of full_: all taken
};

}  // namespace picture::detail
