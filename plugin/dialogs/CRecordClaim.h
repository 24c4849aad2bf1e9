#pragma once
// Records held by a running transfer. The worker thread hands its records to the channel
// service, which reads and writes them, so until the transfer has returned no other transfer
// may be given them and the rows must not change them. A progress window owned by the
// detail window disables it, but not every caller owns its progress window and a message can
// still reach a disabled window, so a second action on the same row stays possible: rows and
// pages ask ProgressWindow::IsRecordBusy and skip the action silently when it answers true.
// User-interface thread only; the set takes no lock.
#include <vector>

class CRecordClaim {
public:
    CRecordClaim() = default;
    ~CRecordClaim();
    CRecordClaim(const CRecordClaim&) = delete;
    CRecordClaim& operator=(const CRecordClaim&) = delete;

    // Claims every non-null record, or none of them when one is busy already. A claim
    // already held is given back first.
    [[nodiscard]] bool Take(const std::vector<const void*>& records);
    // Gives back what Take claimed.
    void Release();

    static bool IsBusy(const void* record);

private:
    std::vector<const void*> m_lstHeld;
};
