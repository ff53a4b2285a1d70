#include "data/areas/paging/paged_list.h"
