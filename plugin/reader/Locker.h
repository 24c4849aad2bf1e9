#pragma once

namespace base {

// Locking policy of base::IListImpl. The registry lives on the user-interface thread
// only, so the policy takes no lock.
class Locker {
public:
    void Lock() {}
    void Unlock() {}
};

} // namespace base
