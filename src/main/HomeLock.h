#pragma once
// One client at a time on a home. Two would each judge the other's stores as their own: a launch finding the
// end another running client still owes would see that client's own picture on the line and forget the end,
// leaving the room on the air once that client is killed. The lock is an advisory one on Library/quibra.lock,
// held until the process ends however it ends (kill -9 included), and not handed to programs it starts.

// Takes the home for the rest of this process. False only when another running process holds it. A home that
// cannot hold the lock's file (read-only, not a folder) is taken without it: it cannot keep a store either.
bool holdHome();
