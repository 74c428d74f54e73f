// Readable texts of HRESULTs for log lines ("%s: %s" with the failed call and this text).
#pragma once

// The system's English message for code, else its name from the Windows, Direct3D 9 and D3DX 9
// headers, else "Success" for other positive codes or "Error (0x%08x)". The text lives in a
// work buffer (valid until the third RefreshWorkStringBuffer after the call).
const char* GetHResultText(long code);
