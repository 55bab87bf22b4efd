#pragma once

#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace ws {

// The small modal input dialog: a title, a prompt above one text field of at
// most nMaxLength characters, and the buttons "&Ok" (the default) and
// "&Cancel". Gives the text entered as UTF-8 bytes after Ok; nothing after
// Cancel, Esc or the close box. Owned by pOwner, else by the active window.
std::optional<std::string> inputBox(QWidget* pOwner, std::string_view cTitle,
                                    std::string_view cPrompt, int nMaxLength);

}  // namespace ws
