// The widgets every view draws with. Views hand text to the toolkit only through these: they map
// emoji, note characters for the glyph atlas and record what they drew for the view tests.
#pragma once

#include "app/widgets/buttons.h"
#include "app/widgets/fields.h"
#include "app/widgets/fixed_width.h"
#include "app/widgets/frames.h"
#include "app/widgets/item_log.h"
#include "app/widgets/qr_code.h"
#include "app/widgets/rows.h"
#include "app/widgets/scroll_area.h"
#include "app/widgets/text.h"
