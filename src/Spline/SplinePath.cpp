// The float spline that scripts use, compiled once here.
#include "Spline/SplinePath.h"

template class SplinePath<float>;
