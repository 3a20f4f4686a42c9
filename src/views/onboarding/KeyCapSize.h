#pragma once

// The two sizes of a drawn key cap: small on the ready page and in the
// settings, large on the shortcut page.
enum class KeyCapSize { small, large };
