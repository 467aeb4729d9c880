/*
 * Claims the mask slot of the object's rectangle if it is free; only the holder clears it.
 */
#include "platform/ui/RectMask.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

RectMask::RectMask() : home_(RectTransform::Of(gameObject())) {
  if (!home_->parts().mask) home_->parts().mask = this;
}

RectMask::~RectMask() {
  if (RectTransform* r = home_.get(); r && r->parts().mask == this) r->parts().mask = nullptr;
}
