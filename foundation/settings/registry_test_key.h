// Tests keep their settings apart from a player's: while a test key is set, every setting of the
// store lives under HKEY_CURRENT_USER\Software\QuillaneWorks\<key> instead of the product's key.
#pragma once

// A null or empty key gives the product's own key back. The text must outlive its use (pass a
// literal).
void SetRegistryProductKeyForTests(const wchar_t* product_key);
