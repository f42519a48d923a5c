#include "d3d/d3d_links.h"
#include "graphics/graph_table.h"

void GetGraphPieces(const GraphRecord *graph, GraphPieces *out)
{
    *out = {graph->Parts, graph->PartCount, graph->Width, graph->Height};
}
