// The home index index.htm: every word of the document base with one link
// per page group, each showing the number of the group's occurrence lines
// that hold the word's id.
#pragma once
