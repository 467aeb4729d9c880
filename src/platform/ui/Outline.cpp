/*
 * Claims the outline slot of the object's rectangle if it is free; only the holder clears it.
 */
#include "platform/ui/Outline.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

Outline::Outline() : home_(RectTransform::Of(gameObject())) {
  if (!home_->parts().outline) home_->parts().outline = this;
}

Outline::~Outline() {
  if (RectTransform* r = home_.get(); r && r->parts().outline == this) r->parts().outline = nullptr;
}
