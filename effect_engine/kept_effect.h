// One outside owner's hold on an effect it keeps: the effect is marked kept (the engine only takes
// it out of its table when it ends) and deleted when the hold goes, unless the release of every
// registered effect at a scene's end deleted it first; then the hold holds nothing. Game thread
// only, as the effect engine.
#pragma once

class CEffect;

class KeptEffect {
public:
    explicit KeptEffect(CEffect* effect);
    ~KeptEffect();
    KeptEffect(const KeptEffect&) = delete;
    KeptEffect& operator=(const KeptEffect&) = delete;

    // The effect, or null once the engine deleted it.
    CEffect* get() const { return effect_; }
    CEffect* operator->() const { return effect_; }
    explicit operator bool() const { return effect_ != nullptr; }

private:
    CEffect* effect_;
};
