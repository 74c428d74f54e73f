// The field's environment text ("<field>_env.txt"): statements that set a field's background,
// sky, glare, camera, camera limits and smoothing, perspective, main light, ambient colour, fog
// and shadows. CFieldExtend writes every value straight into the SFieldSetting it is bound to, so
// the statements before an error keep their effect. Errors go to the debug log only.
//
// Threads: main thread only (the tokenizer is program-wide).
#pragma once

#include "graphics/field/text_loader.h"

struct SFieldSetting;

class CFieldExtend : public CTextLoader {
public:
    // The record is not owned; it must outlive the reader's Parse.
    explicit CFieldExtend(SFieldSetting& record);
    ~CFieldExtend() override;

    bool OnParse(char* token) override;

private:
    void Fail(const wchar_t* message, const char* token);
    SFieldSetting& record_;
};
