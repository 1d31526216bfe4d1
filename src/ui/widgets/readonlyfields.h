#pragma once

namespace vexa::ui {

// Makes every read-only text field of the program look and act read-only, each as it is first
// shown and whenever it turns read-only or editable, fields made later (a dialog opened, a page
// shown) included: drawn on its window's background colour rather than the white of a field
// that takes typing, and never taking the focus, so it shows no focus frame and Tab passes it
// by. As it cannot be scrolled without the focus, it is never narrower than its whole value. A
// window that would have started on such a field starts on the control after it in the tab
// order (the "..." button that fills it), drawn with its focus mark. A field that takes typing
// again looks and acts as before. Fields inside a spin box or a combo box belong to their control
// and are left alone. Called once, after the application object exists.
void LookReadOnlyInEveryField();

} // namespace vexa::ui
