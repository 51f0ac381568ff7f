// The widgets every view draws with. Views hand text to the toolkit only through these: they map
// emoji, note characters for the glyph atlas and record what they drew for the view tests.
#pragma once

#include "app/widgets/areas.h"
#include "app/widgets/buttons.h"
#include "app/widgets/canvas.h"
#include "app/widgets/centred_row.h"
#include "app/widgets/collapsing.h"
#include "app/widgets/fields.h"
#include "app/widgets/frames.h"
#include "app/widgets/grid.h"
#include "app/widgets/header_row.h"
#include "app/widgets/inline_editor.h"
#include "app/widgets/item_log.h"
#include "app/widgets/links.h"
#include "app/widgets/modal_window.h"
#include "app/widgets/qr_code.h"
#include "app/widgets/rows.h"
#include "app/widgets/text.h"
#include "app/widgets/text_box.h"
