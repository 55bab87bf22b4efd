#pragma once

namespace ws {

// Releases the resource libraries and global atoms that the user-interface
// layer registered. The toolkit layer registers neither (its fonts, images
// and windows belong to the widgets that use them), so nothing is left for it
// to do; ending the process after a failure still calls it first, where a
// layer that did register them would release them.
void FREERESOURCES();

}  // namespace ws
