#pragma once
#include <cstddef>

// One shown instance of a form field: the field and the line of its group (0 outside groups).
struct CFieldInstanceKey {
    int field = -1;
    int row = 0;
    bool operator==(const CFieldInstanceKey& o) const { return field == o.field && row == o.row; }

    // Both halves reach the bucket. A 64-bit key of field and row hashed as one integer kept
    // only its low 32 bits on a 32-bit build, so every field outside a group (row 0) shared
    // one bucket and the table turned into a list.
    struct Hash {
        size_t operator()(const CFieldInstanceKey& k) const
        {
            return static_cast<size_t>(static_cast<unsigned>(k.field) * 0x9E3779B1u) ^ static_cast<size_t>(static_cast<unsigned>(k.row));
        }
    };
};
