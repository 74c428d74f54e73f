// Drawing of the title items on the device: the 2-D states, the sixteen layers with the title's
// effect group before layer 8, shadows, glow and the hovered and pressed looks; and the title's
// pictures as device textures. Main thread, between BeginScene and EndScene.
#pragma once

#include "menus/title/title_state.h"

struct D3DTexture;

namespace tovel::title {

// The title's pictures from the picture folder ("title\<name>"), as device textures.
class DeviceTitlePictures : public TitlePictures {
public:
    int Load(const std::string& name, int& width, int& height) override;
    void Release(int handle) override;
    D3DTexture* DeviceTexture(int handle) const override;
    ~DeviceTitlePictures() override;

private:
    std::vector<D3DTexture*> textures_;
};
// The one instance the game installs (SetTitlePictures) at the first title.
DeviceTitlePictures& DeviceTitlePicturesInstance();

// The effect group the title's effects play in.
inline constexpr int kTitleEffectGroup = 5;

void DrawTitleItems();
// The balloon over the hovered item (one at a time); closing it when there is none does nothing.
void CloseTitleBalloon();

}  // namespace tovel::title
