#pragma once

namespace base {

// An ordered list of owned entries with one iteration cursor.
template <typename T>
class IList {
public:
    virtual ~IList() = default;
    // Null when index is not below the count.
    virtual T* GetAt(int index) const = 0;
    virtual int GetCount() const = 0;
    // A value the list keeps for its user; always 0.
    virtual int GetUserValue() const = 0;
    // Null for an empty list; otherwise the first entry, with the cursor at 0 (not advanced).
    virtual T* First() = 0;
    // The entry at the cursor, advancing it; null at the end.
    virtual T* Next() = 0;
    virtual void ResetCursor() = 0;
    // Deletes every entry.
    virtual void Clear() = 0;
    // Deletes the entry if it is in the list, keeping the cursor on the same following
    // entry; returns the new count.
    virtual int Remove(T* entry) = 0;
    // Deletes a list made with new.
    virtual void Release() = 0;
};

} // namespace base
