#pragma once

class Scene;

// The designer's data reload (F5, or an edit of a data file) with its refusal notice: its own
// screen canvas above everything else, hidden until an edit is refused.
void BuildDataReload(Scene& scene);
