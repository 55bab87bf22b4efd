#pragma once

namespace ws {

// Lets a window see a key's release only after it saw that key's press.
// A press that went to a window which then closed leaves its release to
// whichever window comes up next; that window must not act on it. Installed
// once for the application's lifetime; later calls do nothing.
void installKeyReleaseGate();

}  // namespace ws
