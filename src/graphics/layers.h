// Layer records: what the composer draws, in the layout scripts and saves see. Every padding byte
// is a named field, so whole records compare and copy byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace nivar::graphics {

inline constexpr int kLayerCapacity = 100;
inline constexpr int kChildCapacity = 100;
inline constexpr int kEffectsPerList = 10;
inline constexpr int kCharLayerCapacity = 100;

enum LayerKind : uint8_t {
  kLayerOff = 0,
  kLayerMasked = 1,  // "Layer": drawn through the plane's mask
  kLayerNoMask = 2,  // "NALayer"
  kLayerMaskMovie = 3,
  kLayerMovie = 4,
};

struct ChildLayer {
  uint8_t PlaneNum;  // 0: off
  uint8_t reserved[3];
  int32_t DstPointX, DstPointY;
  int32_t SrcPointX, SrcPointY;
  uint16_t DstWidth, DstHeight;
};
static_assert(sizeof(ChildLayer) == 24);

struct LayerSlot {
  uint8_t kind;
  uint8_t reserved1;
  uint8_t ClickFlg;
  uint8_t reserved2;
  uint16_t GraLayerPlaneNum;
  uint16_t reserved3;
  int32_t DstLayerPointX, DstLayerPointY;
  uint16_t DstWidth, DstHeight;
  int32_t SrcLayerPointX, SrcLayerPointY;
  uint16_t SrcWidth, SrcHeight;
  uint8_t Alpha;
  uint8_t reserved4;
  uint16_t Radian;
  int32_t CenterPointX, CenterPointY;
  uint16_t movie;
  uint16_t reserved5;
  ChildLayer child[kChildCapacity];
};
static_assert(offsetof(LayerSlot, DstLayerPointX) == 8);
static_assert(offsetof(LayerSlot, SrcLayerPointX) == 20);
static_assert(offsetof(LayerSlot, Alpha) == 32);
static_assert(offsetof(LayerSlot, CenterPointX) == 36);
static_assert(offsetof(LayerSlot, child) == 48);
static_assert(sizeof(LayerSlot) == 2448);

struct BackGround {
  uint16_t BGPlaneNum;
  uint16_t reserved1;
  int32_t BGDstPointX, BGDstPointY;
  uint16_t DstWidth, DstHeight;
  int32_t BGSrcPointX, BGSrcPoinY;
  uint16_t SrcWidth, SrcHeight;
  uint16_t Radian;
  uint16_t reserved2;
  int32_t CenterPointX, CenterPointY;
  uint16_t BGFade;  // 255: no fade
  uint16_t reserved3;
};
static_assert(sizeof(BackGround) == 44);

struct CharLayer {
  uint8_t on;
  uint8_t reserved1;
  uint16_t dstPlane;  // 0: onto the screen
  uint16_t srcPlane;
  uint16_t reserved2;
  int32_t DstX, DstY;
  uint16_t DstWidth, DstHeight;
  int32_t SrcX, SrcY;
  uint8_t Alpha;
  uint8_t stringLayer[303];  // owned by the string-layer instructions
};
static_assert(offsetof(CharLayer, SrcX) == 20);
static_assert(offsetof(CharLayer, Alpha) == 28);
static_assert(sizeof(CharLayer) == 332);

enum EffectType : int32_t {
  kEffectInvert = 0,
  kEffectBlur = 1,
  kEffectMosaic = 2,
  kEffectWave = 3
};

struct LayerEffect {
  int32_t active;
  int32_t type;
  int32_t left, top;
  uint16_t width, height;
  int32_t interval;  // ms between wave steps
  uint32_t lastStep;
  int32_t frequency;  // first wave parameter
  int32_t amplitude;  // second wave parameter
  int32_t phase;
  int32_t level;  // blur repetitions or mosaic level
};
static_assert(sizeof(LayerEffect) == 44);

struct OverlayPicture {
  uint8_t on;
  uint8_t reserved1;
  uint16_t plane;
  int32_t dstX, dstY;
  uint16_t width, height;
  int32_t srcX, srcY;
  uint8_t Alpha;
  uint8_t reserved2[3];
};
static_assert(sizeof(OverlayPicture) == 28);

static_assert(std::has_unique_object_representations_v<LayerSlot>);
static_assert(std::has_unique_object_representations_v<BackGround>);
static_assert(std::has_unique_object_representations_v<CharLayer>);

}  // namespace nivar::graphics
